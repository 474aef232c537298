#include "app/net/pushover_message.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// Meetings lie days ahead at most; this only keeps the conversion defined for absurd starts.
constexpr double maxSeconds = 1e15;

// How long the service keeps repeating an emergency alert: until two minutes after the start,
// never more than ten minutes.
constexpr qint64 expireAfterStart = 120;
constexpr qint64 maxExpire = 600;

constexpr qsizetype maxMessageCharacters = 800;

} // namespace

qint64 PushoverMessage::secondsUntil(double start, double now) {
    const double seconds = std::trunc(start - now);
    if (!(seconds > 0))
        return 0;
    return static_cast<qint64>(std::min(seconds, maxSeconds));
}

QString PushoverMessage::firstCharacters(const QString& text, qsizetype count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    while (taken < count && finder.toNextBoundary() != -1)
        ++taken;
    return taken < count ? text : text.left(finder.position());
}

qsizetype PushoverMessage::characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QMap<QString, QString> PushoverMessage::fields(const Meeting& meeting, bool test, double now) {
    QMap<QString, QString> fields{{QStringLiteral("sound"), QStringLiteral("persistent")}};
    if (test) {
        fields.insert(QStringLiteral("title"), QStringLiteral("Hourward test"));
        fields.insert(QStringLiteral("message"),
                      QStringLiteral("Your own meeting reminders are connected."));
        fields.insert(QStringLiteral("priority"), QStringLiteral("1"));
    } else {
        const qint64 seconds = secondsUntil(meeting.start, now);
        fields.insert(QStringLiteral("title"),
                      QStringLiteral("Meeting in %1 seconds").arg(seconds));
        fields.insert(QStringLiteral("message"),
                      firstCharacters(meeting.title, maxMessageCharacters));
        fields.insert(QStringLiteral("priority"), QStringLiteral("2"));
        fields.insert(QStringLiteral("tags"), meeting.id);
        fields.insert(QStringLiteral("retry"), QStringLiteral("30"));
        fields.insert(QStringLiteral("expire"),
                      QString::number(std::min(seconds + expireAfterStart, maxExpire)));
    }
    // The phone opens the link in a browser: only web links go, never an app's own scheme.
    const auto link = Meeting::safeJoinURL(meeting.joinURL);
    if (link && link->scheme() == QLatin1String("https")) {
        fields.insert(QStringLiteral("url"), *meeting.joinURL);
        fields.insert(QStringLiteral("url_title"), QStringLiteral("Join meeting"));
    }
    return fields;
}
