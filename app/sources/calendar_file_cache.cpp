#include "app/sources/calendar_file_cache.h"

#include "calendar/calendar_ics_reader.h"
#include "calendar/calendar_meeting_rules.h"

#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Larger files are not calendars anyone keeps by hand; reading one whole would only cost memory.
constexpr qint64 kMaxFileSize = qint64{64} * 1024 * 1024;
// How far past the window a repeating file is expanded, so that it is read again once a day
// rather than at every refresh.
constexpr double kRepeatAhead = 86400;
constexpr double kForever = std::numeric_limits<double>::infinity();

// The file's bytes; none when it cannot be opened or read through. A file too large to be a
// calendar anyone keeps reads as empty: it is refused, not failed.
std::optional<QByteArray> contentsOf(const QString& path, const FileStamp& stamp) {
    if (stamp.size > kMaxFileSize)
        return QByteArray();
    QFile in(path);
    // Unbuffered: read whole in one go, without a buffer made and dropped for every file.
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

CalendarFileCache::CalendarFileCache(FileStampSeam seam) : m_seam(std::move(seam)) {}

// A folder calendar's files are looked up by name within the open folder: a synced calendar of
// thousands of files is stamped at every refresh, and resolving one name costs the system far
// less than resolving a whole path.
std::vector<CalendarFileCache::Seen>
CalendarFileCache::look(const CalendarCollection& calendar) const {
    std::vector<Seen> seen;
    seen.reserve(std::size_t(calendar.files.size()));
    const int folder = calendar.singleFile ? -1
                                           : ::open(QFile::encodeName(calendar.id).constData(),
                                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const QString prefix = calendar.id + QLatin1Char('/');
    for (const QString& path : calendar.files) {
        struct stat info {};
        const bool inFolder = folder >= 0 && path.startsWith(prefix);
        const int status =
            inFolder ? ::fstatat(folder, QFile::encodeName(path.mid(prefix.size())).constData(),
                                 &info, 0)
                     : ::stat(QFile::encodeName(path).constData(), &info);
        if (status != 0)
            seen.push_back({std::nullopt, errno != ENOENT && errno != ENOTDIR});
        else if (!S_ISREG(info.st_mode))
            seen.push_back({});
        else
            seen.push_back({m_seam.stampOf(info), false});
    }
    if (folder >= 0)
        ::close(folder);
    return seen;
}

CalendarFileCache::Answer CalendarFileCache::meetings(const QList<CalendarCollection>& calendars,
                                                      double from, double to,
                                                      const QStringList& userAddresses) {
    if (userAddresses != m_addresses) {
        // Whether the user declined depends on them: every kept answer is void.
        m_calendars.clear();
        m_addresses = userAddresses;
    }
    // Taken before any file is looked at: a change made during the look lies after it.
    const qint64 lookedAtNs = m_seam.nowNs();
    QHash<QString, Calendar> kept;
    Answer answer;
    for (const CalendarCollection& calendar : calendars) {
        if (calendar.unlisted) {
            const QStringList standing = keepBelow(calendar.id, from, to, kept, answer);
            answer.unreadable.append(standing.isEmpty() ? QStringList{calendar.name} : standing);
            continue;
        }
        std::vector<Seen> seen = look(calendar);
        Calendar last = m_calendars.take(calendar.id);
        const bool unchanged = last.trusted && last.name == calendar.name &&
                               last.files == calendar.files && last.seen == seen &&
                               last.from <= from && to <= last.to;
        Calendar now = unchanged ? std::move(last)
                                 : reread(calendar, std::move(seen), std::move(last.entries), from,
                                          to, lookedAtNs);
        for (const Meeting& meeting : std::as_const(now.meetings)) {
            if (meeting.start >= from && meeting.start < to)
                answer.meetings.append(meeting);
        }
        if (now.unreadable)
            answer.unreadable.append(calendar.name);
        kept.emplace(calendar.id, std::move(now));
    }
    m_calendars = std::move(kept);
    answer.meetings = CalendarMeetingRules::uniqueByStart(std::move(answer.meetings));
    return answer;
}

QStringList CalendarFileCache::keepBelow(const QString& folder, double from, double to,
                                         QHash<QString, Calendar>& kept, Answer& answer) {
    QStringList names;
    const QString below = folder + QLatin1Char('/');
    for (auto it = m_calendars.begin(); it != m_calendars.end();) {
        if (it.key() != folder && !it.key().startsWith(below)) {
            ++it;
            continue;
        }
        for (const Meeting& meeting : std::as_const(it->meetings)) {
            if (meeting.start >= from && meeting.start < to)
                answer.meetings.append(meeting);
        }
        it->trusted = false;
        names.append(it->name);
        kept.emplace(it.key(), std::move(*it));
        it = m_calendars.erase(it);
    }
    return names;
}

void CalendarFileCache::distrustAll() {
    for (Calendar& calendar : m_calendars) {
        calendar.trusted = false;
        for (Entry& entry : calendar.entries)
            entry.trusted = false;
    }
}

void CalendarFileCache::distrust(const QString& path) {
    const QString below = path + QLatin1Char('/');
    for (auto it = m_calendars.begin(); it != m_calendars.end(); ++it) {
        if (it.key() != path && !it.key().startsWith(below))
            continue;
        it->trusted = false;
        for (Entry& entry : it->entries)
            entry.trusted = false;
    }
}

CalendarFileCache::Calendar CalendarFileCache::reread(const CalendarCollection& calendar,
                                                      std::vector<Seen> seen,
                                                      QHash<QString, Entry> kept, double from,
                                                      double to, qint64 lookedAtNs) {
    Calendar answer{calendar.name, calendar.files, std::move(seen), {}, true,
                    false,         from,           kForever,        {}};
    struct File {
        QString path;
        FileStamp stamp;
        // Null while the kept entry answers for the file.
        std::unique_ptr<CalendarIcsReader::ParsedFile> parsed;
        QStringList uids;
        // Its bytes could not be read: the kept entry, if any, stands in.
        bool failed = false;
    };
    std::vector<File> files;
    QHash<QString, int> filesOfUid;
    const auto parse = [&](File& file) {
        ++m_filesParsed;
        std::optional<QByteArray> bytes = contentsOf(file.path, file.stamp);
        file.failed = !bytes;
        file.parsed = std::make_unique<CalendarIcsReader::ParsedFile>(
            CalendarIcsReader::File{bytes.value_or(QByteArray()), file.path});
        file.uids = file.parsed->uids();
        file.uids.removeDuplicates();
    };
    // A file that could not be looked at or read keeps its last good answer, untrusted.
    QSet<QString> standIns;
    const auto standIn = [&](const QString& path) {
        standIns.insert(path);
        answer.unreadable = true;
        answer.trusted = false;
        Entry entry = kept.value(path);
        entry.trusted = false;
        answer.entries.emplace(path, std::move(entry));
    };
    for (qsizetype i = 0; i < calendar.files.size(); ++i) {
        const Seen& look = answer.seen[std::size_t(i)];
        if (look.failed) {
            standIn(calendar.files[i]);
            continue;
        }
        if (!look.stamp)
            continue;
        File file{calendar.files[i], *look.stamp, nullptr, {}, false};
        const auto entry = kept.constFind(file.path);
        if (entry != kept.cend() && entry->trusted && entry->stamp == *look.stamp &&
            entry->from <= from && to <= entry->to)
            file.uids = entry->uids;
        else
            parse(file);
        if (file.failed) {
            standIn(file.path);
            continue;
        }
        for (const QString& uid : std::as_const(file.uids))
            ++filesOfUid[uid];
        files.push_back(std::move(file));
    }

    // Files sharing a uid are one series' parts: expanded together, every time.
    std::vector<const CalendarIcsReader::ParsedFile*> linked;
    for (File& file : files) {
        const bool settled = file.stamp.settledAt(lookedAtNs);
        answer.trusted = answer.trusted && settled;
        const bool shares =
            std::any_of(file.uids.cbegin(), file.uids.cend(),
                        [&](const QString& uid) { return filesOfUid.value(uid) > 1; });
        if (shares) {
            if (!file.parsed)
                parse(file);
            linked.push_back(file.parsed.get());
            continue;
        }
        Entry entry;
        if (file.parsed) {
            entry.stamp = file.stamp;
            entry.trusted = settled;
            entry.uids = file.uids;
            const bool recurs = file.parsed->recurs();
            entry.from = from;
            entry.to = recurs ? to + kRepeatAhead : kForever;
            entry.meetings = CalendarMeetingRules::meetingsOf(
                CalendarIcsReader::occurrences({file.parsed.get()}, recurs ? from : -kForever,
                                               entry.to, m_addresses),
                from);
        } else {
            entry = kept.value(file.path);
        }
        answer.entries.emplace(file.path, std::move(entry));
    }
    // The answer holds until the first kept expansion runs out; a stand-in holds only until the
    // next call anyway.
    for (auto entry = answer.entries.cbegin(); entry != answer.entries.cend(); ++entry) {
        if (!standIns.contains(entry.key()))
            answer.to = std::min(answer.to, entry->to);
    }
    for (const QString& path : std::as_const(calendar.files)) {
        const auto entry = answer.entries.constFind(path);
        if (entry == answer.entries.cend())
            continue;
        for (const Meeting& meeting : entry->meetings) {
            if (meeting.start >= from && meeting.start < answer.to)
                answer.meetings.append(meeting);
        }
    }
    if (!linked.empty()) {
        // Expanded for this window only, so the answer is only good for this window.
        answer.to = to;
        answer.meetings.removeIf([&](const Meeting& meeting) { return meeting.start >= to; });
        answer.meetings.append(CalendarMeetingRules::meetingsOf(
            CalendarIcsReader::occurrences(linked, from, to, m_addresses), from));
    }
    for (Meeting& meeting : answer.meetings)
        meeting.calendar = calendar.name;
    // Kept in start order (equal starts in file order), so that the answer of a store of one
    // calendar is sorted already at every refresh that reads nothing.
    std::stable_sort(answer.meetings.begin(), answer.meetings.end(),
                     [](const Meeting& a, const Meeting& b) { return a.start < b.start; });
    return answer;
}
