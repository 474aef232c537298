#include "net/pushover/pushover_message.h"

#include <QDateTime>
#include <QLocale>
#include <QStringView>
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

// Meeting titles are cut well before the service's own limit: the phone shows a short message.
constexpr qsizetype maxMessageCharacters = 800;

qsizetype codePoints(QStringView text) {
    qsizetype count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --count;
    }
    return count;
}

// The code units that hold the first `count` code points of `text`.
qsizetype unitsOfCodePoints(QStringView text, qsizetype count) {
    qsizetype units = 0;
    for (qsizetype taken = 0; taken < count && units < text.size(); ++taken) {
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() &&
                          text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return units;
}

QString unnamedMeeting(const Meeting& meeting) {
    const QDateTime start = meeting.startDate();
    if (!start.isValid())
        return QStringLiteral("Meeting");
    return QStringLiteral("Meeting ") + QLocale().toString(start.time(), QLocale::ShortFormat);
}

void cut(QMap<QString, QString>& fields, const QString& key, qsizetype limit) {
    const auto it = fields.find(key);
    if (it != fields.end())
        *it = PushoverMessage::withinCharacters(*it, limit);
}

} // namespace

qsizetype PushoverMessage::codePointCount(const QString& text) {
    return codePoints(text);
}

QString PushoverMessage::withinCharacters(const QString& text, qsizetype limit) {
    if (codePoints(text) <= limit)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype fits = 0;
    qsizetype taken = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        taken += codePoints(QStringView(text).mid(fits, next - fits));
        if (taken > limit)
            break;
        fits = next;
    }
    if (fits > 0)
        return text.left(fits);
    // A first character longer than the limit on its own (a letter under a pile of combining
    // marks): only then is it cut, between code points.
    return text.left(unitsOfCodePoints(text, limit));
}

QString PushoverMessage::meetingName(const Meeting& meeting) {
    return meeting.title.trimmed().isEmpty() ? unnamedMeeting(meeting) : meeting.title;
}

QMap<QString, QString> PushoverMessage::withinLimits(QMap<QString, QString> fields) {
    cut(fields, QStringLiteral("title"), maxTitle);
    cut(fields, QStringLiteral("message"), maxMessage);
    cut(fields, QStringLiteral("url_title"), maxURLTitle);
    // A shortened link would lead somewhere else: without it the alert still rings.
    if (codePoints(fields.value(QStringLiteral("url"))) > maxURL) {
        fields.remove(QStringLiteral("url"));
        fields.remove(QStringLiteral("url_title"));
    }
    return fields;
}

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
        QString message = firstCharacters(meeting.title, maxMessageCharacters);
        // Cut first: a title of many spaces before its words would leave only the spaces.
        if (withinCharacters(message, maxMessage).trimmed().isEmpty())
            message = unnamedMeeting(meeting);
        fields.insert(QStringLiteral("message"), message);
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
    return withinLimits(std::move(fields));
}
