#include "core/meeting_selection.h"

#include "core/canonical_text.h"
#include "core/meeting_source.h"
#include "core/whole_seconds.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

const QString manualSource = QString(MeetingSource::manual);
const QString macSource = QString(MeetingSource::mac);

// The text that makes two meetings the same appointment seen twice. QString::toLower applies the
// full Unicode lower-case mapping of every character ("İ" becomes "i" and a combining dot above,
// "ẞ" becomes "ß") whatever the locale, and, like a per-character mapping, leaves a final sigma
// as "σ". The key is composed so that canonically equivalent titles and links meet.
void appendNumber(QString& text, qint64 number) {
    std::array<char, 24> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    text += QLatin1String(digits.data(), written.ptr);
}

std::optional<QString> duplicateKey(const Meeting& meeting) {
    const std::optional<qint64> start = wholeSeconds(meeting.start);
    const std::optional<qint64> end = wholeSeconds(meeting.end);
    if (!start || !end) {
        return std::nullopt;
    }
    const QString title = meeting.title.trimmed().toLower();
    const QString& link = meeting.joinURL ? *meeting.joinURL : QString();
    QString key;
    key.reserve(title.size() + link.size() + qsizetype{2} * 21 + 3);
    key += title;
    key += u'|';
    appendNumber(key, *start);
    key += u'|';
    appendNumber(key, *end);
    key += u'|';
    key += link;
    return CanonicalText::composed(key);
}

// Whether the link text holds a join link, remembered per thread: the same links are judged at
// every refresh and every redraw of a list, and judging one means parsing it. Long texts are
// judged afresh, and the memory starts over once it holds more links than any calendar has.
bool hasJoinLink(const QString& link) {
    constexpr qsizetype kLongestRemembered = 2048;
    constexpr qsizetype kMostRemembered = 20000;
    if (link.size() > kLongestRemembered) {
        return Meeting::findJoinURL(link).has_value();
    }
    thread_local QHash<QString, bool> verdicts;
    if (const auto known = verdicts.constFind(link); known != verdicts.cend()) {
        return *known;
    }
    if (verdicts.size() >= kMostRemembered) {
        verdicts.clear();
    }
    const bool found = Meeting::findJoinURL(link).has_value();
    verdicts.insert(link, found);
    return found;
}

} // namespace

namespace MeetingSelection {

bool includes(const Meeting& meeting, const QHash<QString, bool>& overrides) {
    if (meeting.cancelled || meeting.allDay) {
        return false;
    }
    if (const auto choice = overrides.constFind(meeting.id); choice != overrides.constEnd()) {
        return *choice;
    }
    if (CanonicalText::equal(meeting.source, manualSource)) {
        return true;
    }
    return meeting.joinURL && hasJoinLink(*meeting.joinURL);
}

bool isScheduled(const Meeting& meeting, const QHash<QString, bool>& overrides,
                 const QHash<QString, AlertRecord>& records) {
    if (!includes(meeting, overrides)) {
        return false;
    }
    const auto record = records.constFind(meeting.id);
    return record == records.cend() || !record->acknowledged;
}

QList<Meeting> candidates(const QList<Meeting>& local, const QList<Meeting>& saved,
                          const QList<Meeting>& manual, bool fantasticalFresh, double now) {
    Deduplication once;
    return candidates(local, saved, manual, fantasticalFresh, now, once);
}

QList<Meeting> candidates(const QList<Meeting>& local, const QList<Meeting>& saved,
                          const QList<Meeting>& manual, bool fantasticalFresh, double now,
                          Deduplication& deduplicate) {
    QList<Meeting> kept;
    QSet<QString> seenIds;
    kept.reserve(local.size() + manual.size() + saved.size());
    seenIds.reserve(local.size() + manual.size() + saved.size());
    const auto take = [&](const Meeting& meeting) {
        if (!meeting.eligible(now)) {
            return;
        }
        QString id = CanonicalText::composed(meeting.id);
        if (seenIds.contains(id)) {
            return;
        }
        seenIds.insert(std::move(id));
        kept.append(meeting);
    };
    for (const Meeting& meeting : local) {
        take(meeting);
    }
    for (const Meeting& meeting : manual) {
        take(meeting);
    }
    for (const Meeting& meeting : saved) {
        // A fresh Fantastical read already holds this computer's calendars; the server's copies of
        // what Apple Calendar gave earlier would come back as stale duplicates.
        if (fantasticalFresh && CanonicalText::equal(meeting.source, macSource)) {
            continue;
        }
        take(meeting);
    }
    return deduplicate(std::move(kept));
}

QList<Meeting> uploaded(const QList<Meeting>& snapshot, const QList<Meeting>& manual,
                        const QHash<QString, bool>& overrides) {
    QList<Meeting> kept;
    for (Meeting& meeting : deduplicated(snapshot + manual)) {
        if (includes(meeting, overrides)) {
            kept.append(std::move(meeting));
        }
    }
    return kept;
}

QList<Meeting> deduplicated(QList<Meeting> meetings) {
    // Sort keys computed once; a NaN start has no place among the numbers, so it sorts last and
    // the order stays a strict weak ordering.
    struct SortKey {
        double start;
        bool notANumber;
        QString id;
    };
    std::vector<SortKey> keys;
    keys.reserve(meetings.size());
    for (const Meeting& meeting : std::as_const(meetings)) {
        keys.push_back(
            {meeting.start, std::isnan(meeting.start), CanonicalText::composed(meeting.id)});
    }
    std::vector<qsizetype> order(meetings.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        const SortKey& keyA = keys[a];
        const SortKey& keyB = keys[b];
        if (keyA.notANumber != keyB.notANumber) {
            return keyB.notANumber;
        }
        if (!keyA.notANumber && keyA.start != keyB.start) {
            return keyA.start < keyB.start;
        }
        return CanonicalText::compare(keyA.id, keyB.id) < 0;
    });

    QList<Meeting> kept;
    kept.reserve(meetings.size());
    QSet<QString> seenKeys;
    seenKeys.reserve(meetings.size());
    for (const qsizetype index : order) {
        Meeting& meeting = meetings[index];
        if (std::optional<QString> key = duplicateKey(meeting)) {
            if (seenKeys.contains(*key)) {
                continue;
            }
            seenKeys.insert(std::move(*key));
        }
        kept.append(std::move(meeting));
    }
    return kept;
}

QList<Meeting> Deduplication::operator()(QList<Meeting> meetings) {
    if (Meeting::identical(meetings, m_meetings)) {
        return m_answer;
    }
    m_answer = deduplicated(meetings);
    m_meetings = std::move(meetings);
    return m_answer;
}

} // namespace MeetingSelection
