#include "app/sources/calendar_file_cache.h"

#include "app/sources/calendar_ics_reader.h"
#include "app/sources/calendar_meeting_rules.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

QByteArray contentsOf(const QString& path, const FileStamp& stamp) {
    if (stamp.size > kMaxFileSize)
        return {};
    QFile in(path);
    // Unbuffered: read whole in one go, without a buffer made and dropped for every file.
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return in.readAll();
}

std::optional<FileStamp> stampOf(const struct stat& info) {
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    return FileStamp::of(info);
}

// The stamps of a calendar's files, in order; none for anything but a regular file. A folder
// calendar's files are looked up by name within the open folder: a synced calendar of thousands of
// files is stamped at every refresh, and resolving one name costs the system far less than
// resolving a whole path.
std::vector<std::optional<FileStamp>> stampsOf(const CalendarCollection& calendar) {
    std::vector<std::optional<FileStamp>> stamps;
    stamps.reserve(std::size_t(calendar.files.size()));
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
        stamps.push_back(status == 0 ? stampOf(info) : std::nullopt);
    }
    if (folder >= 0)
        ::close(folder);
    return stamps;
}

} // namespace

QList<Meeting> CalendarFileCache::meetings(const QList<CalendarCollection>& calendars, double from,
                                           double to, const QStringList& userAddresses) {
    if (userAddresses != m_addresses) {
        // Whether the user declined depends on them: every kept answer is void.
        m_calendars.clear();
        m_addresses = userAddresses;
    }
    QHash<QString, Calendar> kept;
    QList<Meeting> found;
    for (const CalendarCollection& calendar : calendars) {
        std::vector<std::optional<FileStamp>> stamps = stampsOf(calendar);
        Calendar last = m_calendars.take(calendar.id);
        const bool unchanged = last.name == calendar.name && last.files == calendar.files &&
                               last.stamps == stamps && last.from <= from && to <= last.to;
        Calendar now = unchanged
                           ? std::move(last)
                           : reread(calendar, std::move(stamps), std::move(last.entries), from, to);
        for (const Meeting& meeting : std::as_const(now.meetings)) {
            if (meeting.start >= from && meeting.start < to)
                found.append(meeting);
        }
        kept.emplace(calendar.id, std::move(now));
    }
    m_calendars = std::move(kept);
    return CalendarMeetingRules::uniqueByStart(std::move(found));
}

CalendarFileCache::Calendar CalendarFileCache::reread(const CalendarCollection& calendar,
                                                      std::vector<std::optional<FileStamp>> stamps,
                                                      QHash<QString, Entry> kept, double from,
                                                      double to) {
    Calendar answer{calendar.name, calendar.files, std::move(stamps), {}, from, kForever, {}};
    struct File {
        QString path;
        FileStamp stamp;
        // Null while the kept entry answers for the file.
        std::unique_ptr<CalendarIcsReader::ParsedFile> parsed;
        QStringList uids;
    };
    std::vector<File> files;
    QHash<QString, int> filesOfUid;
    const auto parse = [&](File& file) {
        ++m_filesParsed;
        file.parsed = std::make_unique<CalendarIcsReader::ParsedFile>(
            CalendarIcsReader::File{contentsOf(file.path, file.stamp), file.path});
        file.uids = file.parsed->uids();
        file.uids.removeDuplicates();
    };
    for (qsizetype i = 0; i < calendar.files.size(); ++i) {
        const std::optional<FileStamp>& stamp = answer.stamps[std::size_t(i)];
        if (!stamp)
            continue;
        File file{calendar.files[i], *stamp, nullptr, {}};
        const auto entry = kept.constFind(file.path);
        if (entry != kept.cend() && entry->stamp == *stamp && entry->from <= from &&
            to <= entry->to)
            file.uids = entry->uids;
        else
            parse(file);
        for (const QString& uid : std::as_const(file.uids))
            ++filesOfUid[uid];
        files.push_back(std::move(file));
    }

    // Files sharing a uid are one series' parts: expanded together, every time.
    std::vector<const CalendarIcsReader::ParsedFile*> linked;
    for (File& file : files) {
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
        answer.to = std::min(answer.to, entry.to);
        answer.entries.emplace(file.path, std::move(entry));
    }
    // The answer holds until the first kept expansion runs out.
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
    return answer;
}
