#include "core/clock_text.h"

#include <QRegularExpression>

namespace ClockText {

QString shortTimeFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Seconds with the separator before them ("HH:mm:ss", "H.mm.ss"), then any left on their own
    // (with the separator after them, were a locale to put them first).
    static const QRegularExpression withSeparator(QStringLiteral("[^A-Za-z']*s+"));
    static const QRegularExpression remainder(QStringLiteral("s+[^A-Za-z']*"));
    format.remove(withSeparator);
    format.remove(remainder);
    return format.trimmed();
}

QString timeOfDay(QTime time, const QLocale& locale) {
    return locale.toString(time, shortTimeFormat(locale));
}

} // namespace ClockText
