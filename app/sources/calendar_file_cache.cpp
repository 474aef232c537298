#include "app/sources/calendar_file_cache.h"

#include "app/sources/calendar_ics_reader.h"
#include "app/sources/calendar_meeting_rules.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Larger files are not calendars anyone keeps by hand; reading one whole would only cost memory.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
// How far past the window a repeating file is expanded, so that it is read again once a day
// rather than at every refresh.
constexpr double kRepeatAhead = 86400;
constexpr double kForever = std::numeric_limits<double>::infinity();

QByteArray contentsOf(const QString& path, const FileStamp& stamp) {
    if (stamp.size > kMaxFileSize)
        return {};
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

} // namespace

std::optional<FileStamp> FileStamp::of(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    FileStamp stamp;
    stamp.size = info.st_size;
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    stamp.inode = info.st_ino;
    stamp.device = info.st_dev;
    return stamp;
}

QList<Meeting> CalendarFileCache::meetings(const QList<CalendarCollection>& calendars, double from,
                                           double to, const QStringList& userAddresses) {
    if (userAddresses != m_addresses) {
        // Whether the user declined depends on them: every kept answer is void.
        m_entries.clear();
        m_addresses = userAddresses;
    }
    QHash<QString, Entry> kept;
    QList<Meeting> found;
    for (const CalendarCollection& calendar : calendars) {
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
        for (const QString& path : calendar.files) {
            const std::optional<FileStamp> stamp = FileStamp::of(path);
            if (!stamp)
                continue;
            File file{path, *stamp, nullptr, {}};
            const auto entry = m_entries.constFind(path);
            if (entry != m_entries.cend() && entry->stamp == *stamp && entry->from <= from &&
                to <= entry->to)
                file.uids = entry->uids;
            else
                parse(file);
            for (const QString& uid : file.uids)
                ++filesOfUid[uid];
            files.push_back(std::move(file));
        }

        // Files sharing a uid are one series' parts: expanded together, every time.
        QList<Meeting> calendarMeetings;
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
            if (!file.parsed) {
                const Entry& entry = *m_entries.constFind(file.path);
                for (const Meeting& meeting : entry.meetings) {
                    if (meeting.start >= from && meeting.start < to)
                        calendarMeetings.append(meeting);
                }
                kept.insert(file.path, entry);
                continue;
            }
            Entry entry;
            entry.stamp = file.stamp;
            entry.uids = file.uids;
            const bool recurs = file.parsed->recurs();
            entry.from = from;
            entry.to = recurs ? to + kRepeatAhead : kForever;
            entry.meetings = CalendarMeetingRules::meetingsOf(
                CalendarIcsReader::occurrences({file.parsed.get()}, recurs ? from : -kForever,
                                               entry.to, userAddresses),
                from);
            for (const Meeting& meeting : entry.meetings) {
                if (meeting.start < to)
                    calendarMeetings.append(meeting);
            }
            kept.insert(file.path, std::move(entry));
        }
        if (!linked.empty())
            calendarMeetings.append(CalendarMeetingRules::meetingsOf(
                CalendarIcsReader::occurrences(linked, from, to, userAddresses), from));

        for (Meeting& meeting : calendarMeetings) {
            meeting.calendar = calendar.name;
            found.append(std::move(meeting));
        }
    }
    m_entries = std::move(kept);

    return CalendarMeetingRules::uniqueByStart(std::move(found));
}
