/*
 * Compares, stores and identifies meetings, and finds and checks their join links. The link search
 * first drops links to other hosts by a cheap look at the text, then parses what is left strictly
 * and tests the host again on the parsed form. The strict check can also be used alone, and then
 * it accepts a link to any host. Reading JSON is all or nothing: one bad field rejects the
 * meeting, and one bad meeting rejects the list.
 */
#include "core/meeting.h"

#include "core/canonical_text.h"
#include "core/link_detector.h"
#include "core/meeting_hosts.h"
#include "core/whole_seconds.h"

#include <QCryptographicHash>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string_view>

namespace {

// How many seconds after its start a meeting still counts as eligible.
constexpr double startGrace = 120;

bool sameOptionalText(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    // Both are present or both absent by now, so an absent first text means equal, and the
    // dereferences run only when both hold a value.
    return !a || CanonicalText::equal(*a, *b);
}

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isUrlCharacter(char16_t c) {
    // Unreserved characters, general delimiters and sub-delimiters of the URL grammar; "%" and
    // square brackets have rules of their own.
    static constexpr std::u16string_view punctuation = u"-._~:/?#@!$&'()*+,;=";
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           punctuation.find(c) != std::u16string_view::npos;
}

// QUrl's strict mode still takes letters outside ASCII, square brackets in the path and a second
// "#" and quietly rewrites them, so the text as written is checked against the URL grammar first:
// only URL characters, "%" only before two hex digits, square brackets only around an IP literal
// in the authority, and one "#" at most.
bool isWellFormedUrlText(QStringView text) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        return false;
    }
    // Without "//" there is no authority, so this stays just past the colon and a square bracket
    // anywhere after it is refused.
    qsizetype authorityEnd = colon + 1;
    if (text.mid(colon + 1).startsWith(u"//")) {
        authorityEnd = colon + 3;
        while (authorityEnd < text.size() && text[authorityEnd] != u'/' &&
               text[authorityEnd] != u'?' && text[authorityEnd] != u'#') {
            ++authorityEnd;
        }
    }
    bool inFragment = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'%') {
            // The length is tested first, so a text ending in "%4" is refused before the digit
            // tests could read past its end.
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1].unicode()) ||
                !isHexDigit(text[i + 2].unicode())) {
                return false;
            }
            i += 2;
        } else if (c == u'[' || c == u']') {
            // Only the position is tested here; whether the brackets pair up around a real address
            // is left to QUrl's strict parse in safeJoinURL.
            if (i >= authorityEnd) {
                return false;
            }
        } else if (c == u'#') {
            if (inFragment) {
                return false;
            }
            inFragment = true;
        } else if (!isUrlCharacter(c)) {
            return false;
        }
    }
    return true;
}

bool isSafeScheme(QStringView scheme) {
    return scheme.compare(u"https", Qt::CaseInsensitive) == 0 ||
           scheme.compare(u"zoommtg", Qt::CaseInsensitive) == 0 ||
           scheme.compare(u"msteams", Qt::CaseInsensitive) == 0;
}

// A cheap necessary condition for findJoinURL, read off the text alone: a safe scheme, an
// authority without user information, and an allowed host before any port. It keeps the full
// parse for the few links that can qualify, since notes carry many links to other hosts.
bool mayQualify(QStringView url) {
    const qsizetype colon = url.indexOf(u':');
    // Refuses a missing colon and an empty scheme as well, and any safe scheme not followed by
    // "//".
    if (colon <= 0 || !isSafeScheme(url.first(colon)) || !url.mid(colon + 1).startsWith(u"//")) {
        return false;
    }
    const qsizetype hostStart = colon + 3;
    qsizetype hostEnd = hostStart;
    while (hostEnd < url.size()) {
        const char16_t c = url[hostEnd].unicode();
        if (c == u'/' || c == u'?' || c == u'#' || c == u':') {
            break;
        }
        if (c == u'@') {
            return false;
        }
        if (c == u'%' || c == u'[') {
            return true; // left to the full parse
        }
        ++hostEnd;
    }
    return MeetingHosts::isAllowed(url.sliced(hostStart, hostEnd - hostStart).toString().toLower());
}

} // namespace

// Compares by meaning: canonically equivalent texts match and times compare as numbers, so a
// meeting whose start is NaN does not even equal itself.
bool Meeting::operator==(const Meeting& other) const {
    return start == other.start && end == other.end && cancelled == other.cancelled &&
           allDay == other.allDay && CanonicalText::equal(id, other.id) &&
           CanonicalText::equal(title, other.title) &&
           CanonicalText::equal(calendar, other.calendar) &&
           CanonicalText::equal(source, other.source) && sameOptionalText(joinURL, other.joinURL);
}

// Stricter than operator== on text, which must match code unit for code unit. Comparing the bits
// of the times lets a NaN match the same NaN and tells 0.0 from -0.0, both unlike operator==.
bool Meeting::identical(const Meeting& other) const {
    const auto bits = [](double time) {
        return std::bit_cast<quint64>(time);
    };
    return bits(start) == bits(other.start) && bits(end) == bits(other.end) &&
           cancelled == other.cancelled && allDay == other.allDay && id == other.id &&
           title == other.title && calendar == other.calendar && source == other.source &&
           joinURL == other.joinURL;
}

bool Meeting::identical(const QList<Meeting>& a, const QList<Meeting>& b) {
    if (a.size() == b.size() && a.constData() == b.constData()) {
        return true; // one shared list
    }
    // With both end iterators given, lists of different lengths compare unequal and neither is
    // read past its end.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const Meeting& x, const Meeting& y) { return x.identical(y); });
}

QJsonObject Meeting::toJson() const {
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("start"), start},
        {QStringLiteral("end"), end},
        {QStringLiteral("calendar"), calendar},
        {QStringLiteral("source"), source},
        {QStringLiteral("cancelled"), cancelled},
        {QStringLiteral("allDay"), allDay},
    };
    // An absent link leaves the key out, which fromJson reads back as absent.
    if (joinURL) {
        object.insert(QStringLiteral("joinURL"), *joinURL);
    }
    return object;
}

std::optional<Meeting> Meeting::fromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue title = object.value(QLatin1String("title"));
    const QJsonValue start = object.value(QLatin1String("start"));
    const QJsonValue end = object.value(QLatin1String("end"));
    const QJsonValue calendar = object.value(QLatin1String("calendar"));
    const QJsonValue joinURL = object.value(QLatin1String("joinURL"));
    const QJsonValue source = object.value(QLatin1String("source"));
    const QJsonValue cancelled = object.value(QLatin1String("cancelled"));
    const QJsonValue allDay = object.value(QLatin1String("allDay"));
    // A missing key reads as undefined and fails its type test, so every field here is required.
    // Unknown keys are ignored.
    if (!id.isString() || !title.isString() || !start.isDouble() || !end.isDouble() ||
        !calendar.isString() || !source.isString() || !cancelled.isBool() || !allDay.isBool()) {
        return std::nullopt;
    }
    Meeting meeting;
    meeting.id = id.toString();
    meeting.title = title.toString();
    meeting.start = start.toDouble();
    meeting.end = end.toDouble();
    meeting.calendar = calendar.toString();
    meeting.source = source.toString();
    meeting.cancelled = cancelled.toBool();
    meeting.allDay = allDay.toBool();
    // The link is taken as stored, without a check of its form or host; safeJoinURL is the place
    // for that. Missing or null means no link, while any other type, such as a number, rejects the
    // meeting.
    if (joinURL.isString()) {
        meeting.joinURL = joinURL.toString();
    } else if (!joinURL.isUndefined() && !joinURL.isNull()) {
        return std::nullopt;
    }
    return meeting;
}

QJsonArray Meeting::toJsonArray(const QList<Meeting>& meetings) {
    QJsonArray array;
    for (const Meeting& meeting : meetings) {
        array.append(meeting.toJson());
    }
    return array;
}

std::optional<QList<Meeting>> Meeting::listFromJson(const QJsonValue& value) {
    if (!value.isArray()) {
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    QList<Meeting> meetings;
    meetings.reserve(array.size());
    for (const auto& element : array) {
        std::optional<Meeting> meeting = fromJson(element);
        if (!meeting) {
            return std::nullopt;
        }
        meetings.append(std::move(*meeting));
    }
    return meetings;
}

std::optional<QString> Meeting::identity(const QString& uid, double start) {
    const std::optional<qint64> seconds = wholeSeconds(start);
    if (!seconds) {
        return std::nullopt;
    }
    // For uid "a" and 1700000000 seconds the hashed text is "a|1700000000". The number never
    // contains "|", so the last bar always divides the two parts, even when the uid has bars of
    // its own. Occurrences that share a uid get different ids through their starts. Any change to
    // this text changes every id.
    const QByteArray text = uid.toUtf8() + '|' + QByteArray::number(*seconds);
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

std::optional<QUrl> Meeting::safeJoinURL(const std::optional<QString>& link) {
    if (!link || !isWellFormedUrlText(*link)) {
        return std::nullopt;
    }
    QUrl url(*link, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || !isSafeScheme(url.scheme())) {
        return std::nullopt;
    }
    // A link such as "msteams:/l/x" has a safe scheme but names no host.
    if (url.host().isEmpty()) {
        return std::nullopt;
    }
    // An "@" with nothing before it still names a (empty) user: refused like any other.
    if (!url.userInfo().isNull()) {
        return std::nullopt;
    }
    return url;
}

std::optional<QString> Meeting::findJoinURL(const QString& text) {
    LinkDetector detector(text);
    while (std::optional<DetectedLink> link = detector.next()) {
        if (!mayQualify(link->url)) {
            continue;
        }
        const std::optional<QUrl> url = safeJoinURL(link->url);
        // The host is tested again because mayQualify lets through hosts with "%" or "[" untested.
        // The fully encoded form is ASCII, so an international name is compared in its encoded
        // spelling.
        if (url && MeetingHosts::isAllowed(url->host(QUrl::FullyEncoded).toLower())) {
            // The first link that qualifies wins, and it is returned as the detector's text rather
            // than as QUrl would write it.
            return link->url;
        }
    }
    return std::nullopt;
}

bool Meeting::eligible(double now) const {
    // A start at 1000 stays eligible up to and including 1120, however early now is. The end is
    // not compared with now, so a one-minute meeting remains eligible for a minute after it is
    // over. A NaN in either time fails a comparison and gives false.
    return !cancelled && !allDay && start < end && start >= now - startGrace;
}

QDateTime Meeting::startDate() const {
    // Rounds to the nearest millisecond, so 1.0006 seconds becomes 1001 and not 1000. The limit of
    // 2^62 below lies well inside qint64; converting a NaN or an out-of-range double to an integer
    // is undefined behaviour.
    const double milliseconds = std::round(start * 1000);
    // QDateTime's own range is far narrower than int64 milliseconds; outside it the result is
    // invalid either way, so only the conversion itself needs guarding.
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) >= std::ldexp(1.0, 62)) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds));
}
