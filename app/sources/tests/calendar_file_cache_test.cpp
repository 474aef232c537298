#include "app/sources/calendar_file_reader.h"

#include "app/platform/settings.h"
#include "core/clock.h"

#include "calendar_test_support.h"

#include <QCoroTask>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace CalendarTesting;

// The last argument takes whole property lines, each with its own CRLF.
QByteArray timed(const QByteArray& uid, const QByteArray& start, const QByteArray& more = {}) {
    return event("UID:" + uid + "\r\nDTSTART:" + start + "\r\nDURATION:PT30M\r\n" + more);
}

QStringList titlesOf(const QList<Meeting>& meetings) {
    QStringList titles;
    for (const Meeting& meeting : meetings)
        titles.append(meeting.title);
    return titles;
}

// One calendar, "work", under a configured root in a private home.
class CalendarFileCacheTest : public testing::Test {
protected:
    CalendarFileCacheTest()
        : m_settings(m_home.path(QStringLiteral("settings.conf"))), m_clock(kNow) {
        m_settings.setCalendarRoots({m_home.path(QStringLiteral("cal"))});
        QDir().mkpath(file({}));
        writeFile(file(QStringLiteral("displayname")), "Work");
    }

    QString file(const QString& name) const {
        return m_home.path(QStringLiteral("cal/work/")) + name;
    }
    void write(const QString& name, const QByteArray& events) const {
        writeFile(file(name), calendar(events));
    }

    PrivateHome m_home;
    Settings m_settings;
    ManualClock m_clock;
    // How far ahead of the system's the store's wall clock runs: a file written this long ago
    // has settled.
    qint64 m_aheadNs = kSettledNs;
    // How coarse the file system's times are.
    qint64 m_granuleNs = 1;
    // A mount that shows nothing of a change (some FUSE file systems): every stamp alike.
    bool m_blind = false;
    FileStampSeam m_seam{[this](const struct stat& info) {
                             if (m_blind)
                                 return FileStamp{};
                             FileStamp stamp = FileStamp::of(info);
                             stamp.modifiedNs -= stamp.modifiedNs % m_granuleNs;
                             stamp.changedNs -= stamp.changedNs % m_granuleNs;
                             return stamp;
                         },
                         [this] {
                             return FileStampSeam::wallClockNs() + m_aheadNs;
                         }};

    static constexpr qint64 kSettledNs = FileStamp::unsettledNs + 1'000'000'000;
    std::unique_ptr<CalendarFileReader> m_reader;
};

TEST_F(CalendarFileCacheTest, OnlyChangedFilesAreReadAgain) {
    write(QStringLiteral("a.ics"), timed("a", "20250310T130000Z", "SUMMARY:A\r\n"));
    write(QStringLiteral("b.ics"), timed("b", "20250310T140000Z", "SUMMARY:B\r\n"));
    write(QStringLiteral("weekly.ics"),
          timed("w", "20250303T160000Z", "SUMMARY:Weekly\r\nRRULE:FREQ=WEEKLY\r\n"));
    CalendarFileReader reader(m_settings, m_clock, nullptr, m_seam);
    const QStringList first{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Weekly"),
                            QStringLiteral("Weekly")};
    EXPECT_EQ(titlesOf(reader.events(kNow)), first);
    EXPECT_EQ(reader.filesParsed(), 3);

    // Nothing changed, and a minute later: nothing is read.
    EXPECT_EQ(titlesOf(reader.events(kNow + 60)), first);
    EXPECT_EQ(reader.filesParsed(), 3);

    struct Change {
        const char* name;
        std::function<void()> make;
        QStringList titles;
    };
    const Change changes[] = {
        {"edited in place",
         [&] {
             write(QStringLiteral("b.ics"), timed("b", "20250310T140000Z", "SUMMARY:B, moved\r\n"));
         },
         {QStringLiteral("A"), QStringLiteral("B, moved"), QStringLiteral("Weekly"),
          QStringLiteral("Weekly")}},
        // Same size and, within the file system's resolution, the same time: a new inode.
        {"replaced by a rename",
         [&] {
             writeFile(file(QStringLiteral("a.tmp")),
                       calendar(timed("a", "20250310T130000Z", "SUMMARY:Z\r\n")));
             ASSERT_EQ(std::rename(QFile::encodeName(file(QStringLiteral("a.tmp"))).constData(),
                                   QFile::encodeName(file(QStringLiteral("a.ics"))).constData()),
                       0);
         },
         {QStringLiteral("Z"), QStringLiteral("B, moved"), QStringLiteral("Weekly"),
          QStringLiteral("Weekly")}},
    };
    int parsed = reader.filesParsed();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        EXPECT_EQ(titlesOf(reader.events(kNow + 60)), change.titles);
        EXPECT_EQ(reader.filesParsed(), parsed + 1);
        parsed = reader.filesParsed();
    }

    // A removed file takes its meetings along and costs no read.
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("b.ics"))));
    EXPECT_EQ(
        titlesOf(reader.events(kNow + 60)),
        (QStringList{QStringLiteral("Z"), QStringLiteral("Weekly"), QStringLiteral("Weekly")}));
    EXPECT_EQ(reader.filesParsed(), parsed);

    // Two days on, the repeating file is expanded for the new window; the single event is past.
    const QList<Meeting> later = reader.events(kNow + 2 * kDay);
    EXPECT_EQ(titlesOf(later), (QStringList{QStringLiteral("Weekly"), QStringLiteral("Weekly")}));
    EXPECT_EQ(later.back().start, kNow + 14 * kDay + 4 * kHour);
    EXPECT_EQ(reader.filesParsed(), parsed + 1);
}

// A series whose changed occurrence sits in a file of its own stays one series, also when the
// change arrives after the series was read and kept.
TEST_F(CalendarFileCacheTest, ASeriesSpreadOverFilesStaysWhole) {
    write(QStringLiteral("series.ics"),
          timed("s", "20250310T130000Z", "SUMMARY:Daily\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"));
    CalendarFileReader reader(m_settings, m_clock, nullptr, m_seam);
    EXPECT_EQ(reader.events(kNow).size(), 3);

    write(QStringLiteral("moved.ics"),
          event("UID:s\r\nRECURRENCE-ID:20250311T130000Z\r\nDTSTART:20250311T150000Z\r\n"
                "DURATION:PT30M\r\nSUMMARY:Moved\r\n"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QList<Meeting> meetings = reader.events(kNow);
        ASSERT_EQ(titlesOf(meetings), (QStringList{QStringLiteral("Daily"), QStringLiteral("Moved"),
                                                   QStringLiteral("Daily")}));
        EXPECT_EQ(meetings[1].start, kNow + kDay + 3 * kHour);
    }
}

TEST_F(CalendarFileCacheTest, TheAsynchronousReadAnswersAsTheQuestionsDo) {
    write(QStringLiteral("a.ics"), timed("a", "20250310T130000Z", "SUMMARY:A\r\n"));
    CalendarFileReader reader(m_settings, m_clock, nullptr, m_seam);
    const CalendarRead read = QCoro::waitFor(reader.read(kNow));
    EXPECT_TRUE(read.access);
    EXPECT_EQ(read.calendars, reader.calendars());
    EXPECT_EQ(read.events, reader.events(kNow));
    EXPECT_EQ(titlesOf(read.events), QStringList{QStringLiteral("A")});
    EXPECT_EQ(reader.filesParsed(), 1);
}

// While it lives, the process looks at files as an ordinary user would: the tests may run as root,
// whom a mode of 000 does not stop.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() : m_was(::geteuid()) {
        if (m_was == 0) {
            EXPECT_EQ(::seteuid(kNobody), 0);
        }
    }
    ~AsOrdinaryUser() {
        if (m_was == 0) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    uid_t m_was;
};

void setModifiedNs(const QString& path, qint64 modifiedNs) {
    const timespec times[2] = {
        {0, UTIME_OMIT}, {time_t(modifiedNs / 1'000'000'000), long(modifiedNs % 1'000'000'000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

qint64 modifiedNsOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return FileStamp::of(info).modifiedNs;
}

// Rewrites the file in place, keeping its inode and, like a sync tool that keeps times, its
// modification time.
void rewriteKeepingTime(const QString& path, const QByteArray& bytes) {
    const qint64 kept = modifiedNsOf(path);
    writeFile(path, bytes);
    setModifiedNs(path, kept);
}

// Ways a changed or failed file could hide a meeting, each after a first read of "a.ics" holding
// A at 13:00 whose answer had settled. `change` makes the change; the reads that follow, all at
// the same moment unless `settle` moves the store's clock on, must give `titles`, and name the
// calendar unreadable when `unreadable`.
TEST_F(CalendarFileCacheTest, NoChangeOrFailureHidesAMeeting) {
    struct Case {
        const char* name;
        std::function<void()> change;
        QStringList titles;
        bool unreadable;
        // How coarse the file system's times are (nanoseconds).
        qint64 granuleNs = 1;
        // Whether the reader must stand the change's stamp in the same granule as the first read.
        bool sameGranule = false;
    };
    const QByteArray at11 = timed("a", "20250310T150000Z", "SUMMARY:B\r\n");
    const Case cases[] = {
        {"made unreadable with chmod",
         [this] {
             ASSERT_EQ(::chmod(QFile::encodeName(file(QStringLiteral("a.ics"))).constData(), 0), 0);
         },
         {QStringLiteral("A")},
         true},
        {"its folder made unlistable with chmod",
         [this] { ASSERT_EQ(::chmod(QFile::encodeName(file({})).constData(), 0), 0); },
         {QStringLiteral("A")},
         true},
        {"the root holding its folder made unlistable with chmod",
         [this] {
             ASSERT_EQ(
                 ::chmod(QFile::encodeName(m_home.path(QStringLiteral("cal"))).constData(), 0), 0);
         },
         {QStringLiteral("A")},
         true},
        {"unreadable, then readable again with chmod",
         [&, this] {
             const QByteArray path = QFile::encodeName(file(QStringLiteral("a.ics")));
             ASSERT_EQ(::chmod(path.constData(), 0), 0);
             {
                 const AsOrdinaryUser user;
                 const CalendarRead read = awaited(m_reader->read(kNow));
                 EXPECT_EQ(titlesOf(read.events), QStringList{QStringLiteral("A")});
                 EXPECT_EQ(read.unreadable, QStringList{QStringLiteral("Work")});
             }
             // Edited meanwhile by its owner, who could read it.
             rewriteKeepingTime(file(QStringLiteral("a.ics")), calendar(at11));
             ASSERT_EQ(::chmod(path.constData(), 0644), 0);
         },
         {QStringLiteral("B")},
         false},
        {"replaced at the same size with an older kept modification time",
         [&, this] { rewriteKeepingTime(file(QStringLiteral("a.ics")), calendar(at11)); },
         {QStringLiteral("B")},
         false},
        {"rewritten at the same size within the second of the read",
         [&, this] { writeFile(file(QStringLiteral("a.ics")), calendar(at11)); },
         {QStringLiteral("B")},
         false,
         1'000'000'000,
         true},
        {"a file added within the 2-second granule of the folder's listing",
         [this] {
             write(QStringLiteral("b.ics"), timed("b", "20250310T160000Z", "SUMMARY:C\r\n"));
         },
         {QStringLiteral("A"), QStringLiteral("C")},
         false,
         2'000'000'000,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file(QStringLiteral("b.ics")));
        m_granuleNs = c.granuleNs;
        const QString path = file(QStringLiteral("a.ics"));
        write(QStringLiteral("a.ics"), timed("a", "20250310T130000Z", "SUMMARY:A\r\n"));
        // An ordinary user may reach the store, as its owner would.
        for (const QString& folder : {QFileInfo(m_home.home()).path(), m_home.home(),
                                      m_home.path(QStringLiteral("cal")), file({})})
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        // Settled: the first answer is trusted and kept.
        m_aheadNs = c.sameGranule ? 0 : kSettledNs;
        m_reader = std::make_unique<CalendarFileReader>(m_settings, m_clock, nullptr, m_seam);
        EXPECT_EQ(titlesOf(awaited(m_reader->read(kNow)).events), QStringList{QStringLiteral("A")});
        c.change();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            std::optional<AsOrdinaryUser> ordinary;
            ordinary.emplace();
            const CalendarRead read = awaited(m_reader->read(kNow));
            ordinary.reset();
            EXPECT_EQ(titlesOf(read.events), c.titles);
            EXPECT_EQ(read.unreadable,
                      c.unreadable ? QStringList{QStringLiteral("Work")} : QStringList{});
            EXPECT_TRUE(read.late.isEmpty());
            m_aheadNs = kSettledNs;
        }
        ::chmod(QFile::encodeName(path).constData(), 0644);
        for (const QString& folder : {m_home.path(QStringLiteral("cal")), file({})})
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        m_reader.reset();
    }
}

// Whatever the stamps say, everything is read again after an hour and after the watcher reports
// a change in the folder.
TEST_F(CalendarFileCacheTest, TheHourAndTheWatcherMeanReadAgain) {
    write(QStringLiteral("a.ics"), timed("a", "20250310T130000Z", "SUMMARY:A\r\n"));
    CalendarFileReader reader(m_settings, m_clock, nullptr, m_seam);
    EXPECT_EQ(titlesOf(reader.events(kNow)), QStringList{QStringLiteral("A")});
    EXPECT_EQ(titlesOf(reader.events(kNow)), QStringList{QStringLiteral("A")});
    EXPECT_EQ(reader.filesParsed(), 1);

    m_aheadNs += qint64{3601} * 1'000'000'000;
    EXPECT_EQ(titlesOf(reader.events(kNow)), QStringList{QStringLiteral("A")});
    EXPECT_EQ(reader.filesParsed(), 2);

    // A file replaced on a mount that shows no change in any stamp: only the folder watcher's
    // word reaches us.
    m_blind = true;
    EXPECT_EQ(titlesOf(reader.events(kNow)), QStringList{QStringLiteral("A")});
    EXPECT_EQ(titlesOf(reader.events(kNow)), QStringList{QStringLiteral("A")});
    const int parsed = reader.filesParsed();
    writeFile(file(QStringLiteral("a.tmp")),
              calendar(timed("a", "20250310T150000Z", "SUMMARY:B\r\n")));
    ASSERT_EQ(std::rename(QFile::encodeName(file(QStringLiteral("a.tmp"))).constData(),
                          QFile::encodeName(file(QStringLiteral("a.ics"))).constData()),
              0);
    EXPECT_EQ(titlesOf(reader.events(kNow)), QStringList{QStringLiteral("A")});
    QTest::qWait(600);
    EXPECT_EQ(titlesOf(awaited(reader.read(kNow)).events), QStringList{QStringLiteral("B")});
    EXPECT_EQ(reader.filesParsed(), parsed + 1);
}

} // namespace
