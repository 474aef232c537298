/*
 * Checks that CalendarFileReader keeps what it has parsed and answers correctly from it. A test
 * writes calendar files, asks for events and then compares the meeting titles and filesParsed(), a
 * running total, so an unchanged total means that nothing was read. File changes, a moving window,
 * a series split over two files and the asynchronous read are covered.
 */
#include "app/sources/calendar_file_reader.h"

#include "app/platform/settings.h"
#include "core/clock.h"

#include "calendar_test_support.h"

#include <QCoroTask>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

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

    // Declared first because m_settings is built from a path inside it; it is also destroyed last.
    PrivateHome m_home;
    Settings m_settings;
    ManualClock m_clock;
};

TEST_F(CalendarFileCacheTest, OnlyChangedFilesAreReadAgain) {
    write(QStringLiteral("a.ics"), timed("a", "20250310T130000Z", "SUMMARY:A\r\n"));
    write(QStringLiteral("b.ics"), timed("b", "20250310T140000Z", "SUMMARY:B\r\n"));
    write(QStringLiteral("weekly.ics"),
          timed("w", "20250303T160000Z", "SUMMARY:Weekly\r\nRRULE:FREQ=WEEKLY\r\n"));
    CalendarFileReader reader(m_settings, m_clock);
    // Weekly runs on Mondays at 16:00 UTC from 3 March. Of these, 10 and 17 March fall in the two
    // weeks from kNow (10 March, 12:00), and 24 March at 16:00 comes four hours too late.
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
    // The changes run in order on the same files, so the second list still expects "B, moved" from
    // the first.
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
             // The .tmp name keeps the new content from being taken for an event file, and
             // SUMMARY:Z is as long as SUMMARY:A.
             writeFile(file(QStringLiteral("a.tmp")),
                       calendar(timed("a", "20250310T130000Z", "SUMMARY:Z\r\n")));
             // std::rename replaces an existing target, which QFile::rename refuses to do. The
             // ASSERT leaves only this lambda when it fails.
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
        // Exactly one more: the untouched files are answered from what was kept.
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
    // 24 March at 16:00, which the window now reaches since it runs to 26 March at 12:00.
    EXPECT_EQ(later.back().start, kNow + 14 * kDay + 4 * kHour);
    EXPECT_EQ(reader.filesParsed(), parsed + 1);
}

// A series whose changed occurrence sits in a file of its own stays one series, also when the
// change arrives after the series was read and kept.
TEST_F(CalendarFileCacheTest, ASeriesSpreadOverFilesStaysWhole) {
    write(QStringLiteral("series.ics"),
          timed("s", "20250310T130000Z", "SUMMARY:Daily\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"));
    CalendarFileReader reader(m_settings, m_clock);
    EXPECT_EQ(reader.events(kNow).size(), 3);

    write(QStringLiteral("moved.ics"),
          event("UID:s\r\nRECURRENCE-ID:20250311T130000Z\r\nDTSTART:20250311T150000Z\r\n"
                "DURATION:PT30M\r\nSUMMARY:Moved\r\n"));
    // The second round asks with nothing changed, so the merged series must also come out right
    // from what the reader has kept.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QList<Meeting> meetings = reader.events(kNow);
        ASSERT_EQ(titlesOf(meetings), (QStringList{QStringLiteral("Daily"), QStringLiteral("Moved"),
                                                   QStringLiteral("Daily")}));
        // 11 March at 15:00, two hours after the original time.
        EXPECT_EQ(meetings[1].start, kNow + kDay + 3 * kHour);
    }
}

TEST_F(CalendarFileCacheTest, TheAsynchronousReadAnswersAsTheQuestionsDo) {
    write(QStringLiteral("a.ics"), timed("a", "20250310T130000Z", "SUMMARY:A\r\n"));
    CalendarFileReader reader(m_settings, m_clock);
    // Runs an event loop until the coroutine is done, so the test itself can stay synchronous.
    const CalendarRead read = QCoro::waitFor(reader.read(kNow));
    EXPECT_TRUE(read.access);
    EXPECT_EQ(read.calendars, reader.calendars());
    EXPECT_EQ(read.events, reader.events(kNow));
    EXPECT_EQ(titlesOf(read.events), QStringList{QStringLiteral("A")});
    // One parse serves the asynchronous read and the events() call after it: both use the same
    // kept results.
    EXPECT_EQ(reader.filesParsed(), 1);
}

} // namespace
