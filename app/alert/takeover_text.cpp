/*
 * Turns the gap between now and a meeting's start into the countdown's words, dial values and font
 * sizes. secondsUntil makes a whole number of the gap, and the text functions choose their wording
 * from it, so that clock, headline and dial label all change at 0. The formatter at the end offers
 * the same functions to QML, bringing seconds given as doubles back to whole numbers first.
 */
#include "app/alert/takeover_text.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 most = std::numeric_limits<qint64>::max();
constexpr qint64 least = std::numeric_limits<qint64>::min();

// Casting NaN or an out-of-range double to an integer is undefined, so those cases are settled
// before the cast. The cast cuts towards zero: 1.9 gives 1 and -1.9 gives -1.
qint64 whole(double seconds) {
    if (std::isnan(seconds))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (seconds >= limit)
        return most;
    // Exactly -2^63 still fits, hence the strict comparison here and not above.
    if (seconds < -limit)
        return least;
    return static_cast<qint64>(seconds);
}

int lineCount(const QString& text, const QFont& font, double width) {
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    // A word wider than the line is broken inside, so it adds lines instead of running over the
    // edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides how much text this line takes and so where the next one starts.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

} // namespace

qint64 TakeoverText::secondsUntil(double start, double now) {
    // Rounding up holds the 1 until the start itself: 0.2 s before gives 1, 0.5 s after gives 0.
    return whole(std::ceil(start - now));
}

QString TakeoverText::clock(qint64 seconds) {
    if (seconds < 1)
        return QStringLiteral("Now");
    if (seconds < 60)
        return QString::number(seconds);
    // 65 gives "1:05". Minutes are not split into hours, so 7200 gives "120:00".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString TakeoverText::caption(qint64 seconds) {
    if (seconds == 1)
        return QStringLiteral("second");
    if (seconds >= 2 && seconds <= 59)
        return QStringLiteral("seconds");
    if (seconds >= 60)
        return QStringLiteral("minutes");
    // Covers 0 down to -59. Below that whole minutes count: -119 still gives 1, -120 gives 2.
    if (seconds > -60)
        return QStringLiteral("just started");
    // Negated without overflow: the most negative value has no positive twin.
    const qint64 ago = seconds == least ? most / 60 : -seconds / 60;
    return QStringLiteral("started %1 min ago").arg(ago);
}

QString TakeoverText::headline(qint64 seconds) {
    return seconds < 1 ? QStringLiteral("Your meeting has started")
                       : QStringLiteral("Your meeting starts in");
}

QString TakeoverText::dialLabel(qint64 seconds) {
    return seconds < 1 ? QStringLiteral("The meeting has started")
                       : QStringLiteral("Starts in %1 seconds").arg(seconds);
}

double TakeoverText::progress(qint64 seconds) {
    // 45 gives 0.75, 90 is cut to 1 and -5 is raised to 0.
    return std::clamp(static_cast<double>(seconds) / 60.0, 0.0, 1.0);
}

double TakeoverText::dialSize(double height) {
    return std::clamp(height * 0.28, 150.0, 320.0);
}

double TakeoverText::fittedSize(const QString& text, QFont font, double width, double size,
                                double minimumScale, int maxLines) {
    const double smallest = size * minimumScale;
    // Nothing fits into no width, so the search is skipped.
    if (width <= 0)
        return smallest;
    // Whole-pixel steps, then the exact minimum: the same sizes a person would pick by eye.
    for (double candidate = size; candidate > smallest; candidate -= 1) {
        font.setPixelSize(static_cast<int>(candidate));
        if (lineCount(text, font, width) <= maxLines)
            return candidate;
    }
    // Returned unmeasured: with size 40 and scale 0.5, the loop tries 40 down to 21 and 20 is what
    // remains.
    return smallest;
}

double TakeoverTextFormatter::secondsUntil(double start, double now) const {
    return static_cast<double>(TakeoverText::secondsUntil(start, now));
}

QString TakeoverTextFormatter::clock(double seconds) const {
    // NaN from QML becomes 0 in whole(), so the text is "Now".
    return TakeoverText::clock(whole(seconds));
}

QString TakeoverTextFormatter::caption(double seconds) const {
    return TakeoverText::caption(whole(seconds));
}

QString TakeoverTextFormatter::headline(double seconds) const {
    return TakeoverText::headline(whole(seconds));
}

QString TakeoverTextFormatter::dialLabel(double seconds) const {
    return TakeoverText::dialLabel(whole(seconds));
}

double TakeoverTextFormatter::progress(double seconds) const {
    return TakeoverText::progress(whole(seconds));
}

double TakeoverTextFormatter::dialSize(double height) const {
    return TakeoverText::dialSize(height);
}

double TakeoverTextFormatter::fittedSize(const QString& text, const QString& family, int weight,
                                         double width, double size, double minimumScale,
                                         int maxLines) const {
    QFont font(family);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return TakeoverText::fittedSize(text, font, width, size, minimumScale, maxLines);
}
