#include "core/meeting_selection.h"

#include "core/canonical_text.h"
#include "core/whole_seconds.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

const QString manualSource = QStringLiteral("manual");
const QString macSource = QStringLiteral("mac");

// The text that makes two meetings the same appointment seen twice. QString::toLower applies the
// full Unicode lower-case mapping of every character ("İ" becomes "i" and a combining dot above,
// "ẞ" becomes "ß") whatever the locale, and, like a per-character mapping, leaves a final sigma
// as "σ". The key is composed so that canonically equivalent titles and links meet.
std::optional<QString> duplicateKey(const Meeting& meeting) {
    const std::optional<qint64> start = wholeSeconds(meeting.start);
    const std::optional<qint64> end = wholeSeconds(meeting.end);
    if (!start || !end) {
        return std::nullopt;
    }
    QString key = meeting.title.trimmed().toLower();
    key += u'|';
    key += QString::number(*start);
    key += u'|';
    key += QString::number(*end);
    key += u'|';
    if (meeting.joinURL) {
        key += *meeting.joinURL;
    }
    return CanonicalText::composed(key);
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
    return Meeting::findJoinURL(meeting.joinURL.value_or(QString())).has_value();
}

QList<Meeting> candidates(const QList<Meeting>& local, const QList<Meeting>& saved,
                          const QList<Meeting>& manual, bool fantasticalFresh, double now) {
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
    return deduplicated(std::move(kept));
}

QList<Meeting> deduplicated(QList<Meeting> meetings) {
    std::vector<QString> ids;
    ids.reserve(meetings.size());
    for (const Meeting& meeting : meetings) {
        ids.push_back(CanonicalText::composed(meeting.id));
    }
    std::vector<qsizetype> order(meetings.size());
    std::iota(order.begin(), order.end(), 0);
    // A NaN start has no place among the numbers; it sorts last so the order stays a strict weak
    // ordering.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const double startA = meetings[a].start;
        const double startB = meetings[b].start;
        const bool nanA = std::isnan(startA);
        const bool nanB = std::isnan(startB);
        if (nanA != nanB) {
            return nanB;
        }
        if (!nanA && startA != startB) {
            return startA < startB;
        }
        return CanonicalText::compare(ids[a], ids[b]) < 0;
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

} // namespace MeetingSelection
