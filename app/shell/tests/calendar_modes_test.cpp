// "--calendar-status" and "--create-test-meeting" run as the built program on a local calendar
// store of iCalendar files written here.

#include "shell_sandbox.h"

#include "app/platform/settings.h"
#include "core/meeting_hosts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString kNoAccess = QStringLiteral(
    "Calendar access is needed. Allow access from Hourward's Connect calendars button.");

// The conversion to UTC comes first because the quoted Z is copied as plain text and would
// otherwise label a local time as UTC.
QByteArray utc(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// A complete calendar file with one event of 1800 seconds, half an hour. The lines end in CRLF, as
// iCalendar requires.
QByteArray timedEvent(const QByteArray& uid, const QDateTime& start, const QByteArray& title) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hourward tests//EN\r\nBEGIN:VEVENT\r\n"
           "UID:" +
           uid + "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:" + utc(start) +
           "\r\nDTEND:" + utc(start.addSecs(1800)) + "\r\nSUMMARY:" + title +
           "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// VALUE=DATE gives the start a day and no time, which makes the event an all-day one that the
// status must leave out of its count.
QByteArray allDayEvent(const QByteArray& uid, const QDate& day) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hourward tests//EN\r\nBEGIN:VEVENT\r\n"
           "UID:" +
           uid + "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:" +
           day.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
           "\r\nSUMMARY:Holiday\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Each test gets a fresh sandbox and so an empty home. m_work stays empty until the test or
// writeCalendars() sets it, and workFiles() is meaningful only after that.
class CalendarModes : public testing::Test {
protected:
    // Two vdir calendars under ~/.calendars, one of the places the store looks by default.
    void writeCalendars() {
        // Of the three events only the standup, one hour ahead, may be counted: the holiday lies
        // ahead but lasts all day, and the dinner is timed but two days past. That gives the "2
        // calendars; 1 upcoming timed event" the tests expect.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_work = m_sandbox.home() + QStringLiteral("/.calendars/work");
        m_sandbox.writeFile(m_work + "/displayname", "Work\n");
        m_sandbox.writeFile(m_work + "/standup.ics",
                            timedEvent("standup", now.addSecs(3600), "Standup"));
        m_sandbox.writeFile(m_work + "/holiday.ics", allDayEvent("holiday", now.date().addDays(2)));
        const QString family = m_sandbox.home() + QStringLiteral("/.calendars/family");
        m_sandbox.writeFile(family + "/displayname", "Family\n");
        m_sandbox.writeFile(family + "/past.ics", timedEvent("past", now.addDays(-2), "Dinner"));
    }

    // Sorted by name, so that two listings can be compared directly; the pattern leaves out the
    // displayname file.
    QStringList workFiles() const {
        return QDir(m_work).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
    }

    ShellSandbox m_sandbox;
    QString m_work;
};

TEST_F(CalendarModes, StatusCountsCalendarsAndUpcomingTimedEvents) {
    writeCalendars();
    const ProgramRun run = m_sandbox.run({"--calendar-status"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines(),
              QStringList{"Calendar access allowed; 2 calendars; 1 upcoming timed event."});
}

TEST_F(CalendarModes, WithoutReadableCalendarsTheStatusAsksForAccess) {
    const ProgramRun run = m_sandbox.run({"--calendar-status"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.lines(), QStringList{kNoAccess});
    // Asking is all: no calendar folder was made to gain access.
    EXPECT_FALSE(QDir(m_sandbox.data() + "/Hourward/calendars").exists());
}

// With no calendar at all, the test meeting goes into Hourward's own, made for it, and the
// status then finds that calendar.
TEST_F(CalendarModes, WithoutCalendarsTheTestMeetingMakesHourwardsOwn) {
    const ProgramRun run = m_sandbox.run({"--create-test-meeting"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines().size(), 1);
    EXPECT_TRUE(run.lines().first().endsWith(" in Hourward.")) << run.lines().first().toStdString();
    const QDir own(m_sandbox.data() + "/Hourward/calendars/personal");
    EXPECT_EQ(own.entryList({QStringLiteral("*.ics")}, QDir::Files).size(), 1);

    // A second run in the same sandbox shows that the meeting was really stored: this process
    // knows of it only through the files the first one left.
    const ProgramRun status = m_sandbox.run({"--calendar-status"});
    ASSERT_TRUE(status.finished);
    EXPECT_EQ(status.lines(),
              QStringList{"Calendar access allowed; 1 calendar; 1 upcoming timed event."});
}

// The flag for the test meeting is given first, so the outcome shows that the order on the command
// line does not decide. The unchanged listing of the work folder shows that no meeting was added
// there on the side.
TEST_F(CalendarModes, StatusWinsOverTheTestMeeting) {
    writeCalendars();
    const QStringList before = workFiles();
    const ProgramRun run = m_sandbox.run({"--create-test-meeting", "--calendar-status"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines(),
              QStringList{"Calendar access allowed; 2 calendars; 1 upcoming timed event."});
    EXPECT_EQ(workFiles(), before);
}

TEST_F(CalendarModes, CreatesTheTestMeetingFiveMinutesAhead) {
    // Work is the only calendar written here and starts without events, so the one .ics file found
    // later must come from this run.
    m_work = m_sandbox.home() + QStringLiteral("/.calendars/work");
    m_sandbox.writeFile(m_work + "/displayname", "Work\n");
    // The clock is read on both sides of the run because the moment at which the program computes
    // the start is not known exactly.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const ProgramRun run = m_sandbox.run({"--create-test-meeting"});
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);

    const QStringList files = workFiles();
    ASSERT_EQ(files.size(), 1);
    QFile file(m_work + "/" + files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Unfolded: long lines of an iCalendar file continue on lines starting with a space.
    const QString ics = QString::fromUtf8(file.readAll())
                            .remove(QStringLiteral("\r\n "))
                            .remove(QStringLiteral("\n "));
    EXPECT_TRUE(ics.contains("SUMMARY:Hourward reminder test"));
    EXPECT_TRUE(ics.contains("DESCRIPTION:Private test of Hourward's screen and phone reminders. "
                             "No guests have been invited."));
    EXPECT_TRUE(ics.contains("BEGIN:VALARM"));
    EXPECT_TRUE(ics.contains("TRIGGER:-PT1M"));
    EXPECT_FALSE(ics.contains("ATTENDEE"));
    // A video link of a service the alert rules accept, so that the meeting alerts.
    const QRegularExpressionMatch link =
        QRegularExpression(QStringLiteral("\\nURL:(\\S+)")).match(ics);
    // The pattern wants a line break before URL:, so the same text inside another property does
    // not match, and the capture stops at the first white space, including a carriage return.
    ASSERT_TRUE(link.hasMatch()) << ics.toStdString();
    EXPECT_TRUE(MeetingHosts::isAllowed(QUrl(link.captured(1)).host()));
    EXPECT_TRUE(link.captured(1).startsWith("https://meet.jit.si/HourwardReminderTest-"));

    // The digits must follow the colon directly and end in Z, so a start written with a zone
    // parameter or as a bare date fails the test.
    const QRegularExpressionMatch start =
        QRegularExpression(QStringLiteral("DTSTART:(\\d{8}T\\d{6}Z)")).match(ics);
    const QRegularExpressionMatch end =
        QRegularExpression(QStringLiteral("DTEND:(\\d{8}T\\d{6}Z)")).match(ics);
    ASSERT_TRUE(start.hasMatch() && end.hasMatch()) << ics.toStdString();
    QDateTime startTime =
        QDateTime::fromString(start.captured(1), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // fromString takes the quoted Z as plain text and yields a local time. setTimeZone keeps the
    // clock reading and changes only the zone, so 03:00 becomes 03:00 UTC; toTimeZone would shift
    // the hour instead.
    startTime.setTimeZone(QTimeZone::utc());
    QDateTime endTime =
        QDateTime::fromString(end.captured(1), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    endTime.setTimeZone(QTimeZone::utc());
    // With before at 1000 and after at 1002, starts from 1299 to 1302 pass: five minutes after
    // some moment of the run, with one second of slack at the lower end.
    EXPECT_GE(startTime.toSecsSinceEpoch(), before + 300 - 1);
    EXPECT_LE(startTime.toSecsSinceEpoch(), after + 300);
    EXPECT_EQ(startTime.secsTo(endTime), 300);

    // The program runs with the zone Asia/Tokyo and the locale en_US.
    const QString shortTime =
        QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(startTime.toTimeZone(QTimeZone("Asia/Tokyo")).time(), QLocale::ShortFormat);
    // The expected time is computed from the start found in the file, so the printed line and the
    // saved event have to agree.
    EXPECT_EQ(run.lines(),
              QStringList{QStringLiteral("Created a test meeting at %1 in Work.").arg(shortTime)});
}

TEST_F(CalendarModes, WithoutAnyCalendarForNewEvents) {
    // Readable, but a single-file calendar takes no new events, and Hourward's own calendar
    // cannot be made where a file stands in its way.
    const QString single = m_sandbox.home() + QStringLiteral("/calendar.ics");
    m_sandbox.writeFile(single, timedEvent("one", QDateTime::currentDateTimeUtc(), "One"));
    // The file becomes the only configured root, so the program finds a calendar to read but none
    // to write to.
    m_sandbox.configure([&](Settings& settings) { settings.setCalendarRoots({single}); });
    m_sandbox.writeFile(m_sandbox.data() + "/Hourward/calendars", "in the way");
    const ProgramRun run = m_sandbox.run({"--create-test-meeting"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.lines(), QStringList{"No writable default calendar is available."});
}

TEST_F(CalendarModes, ReportsAMeetingThatCannotBeSaved) {
    // A writable calendar folder whose path is so long that no file name fits inside it: the
    // store offers it for new events, and writing the event there fails (also for root).
    constexpr qsizetype pathLimit = 4095;
    // Each round adds 201 characters until the root has at least 3795. From a root of 100 it stops
    // at 3919, and the last folder name then gets 4055 - 3919 = 136 characters.
    QString root = m_sandbox.root() + QStringLiteral("/roots");
    while (root.size() < pathLimit - 300)
        root += QLatin1Char('/') + QString(200, u'd');
    m_work = root + QLatin1Char('/') + QString(pathLimit - 40 - root.size(), u'w');
    // The folder's path is 4056 characters long whatever the sandbox's own length, which leaves 39
    // for a slash and a file name. "/displayname" takes 12 and fits.
    m_sandbox.writeFile(m_work + "/displayname", "Work\n");
    m_sandbox.configure([&](Settings& settings) { settings.setCalendarRoots({root}); });

    // Checked first, so that the failure below can only come from saving: the calendar is found
    // and readable, and merely has no events yet.
    const ProgramRun status = m_sandbox.run({"--calendar-status"});
    ASSERT_TRUE(status.finished);
    ASSERT_EQ(status.lines(),
              QStringList{"Calendar access allowed; 1 calendar; 0 upcoming timed events."});

    const ProgramRun run = m_sandbox.run({"--create-test-meeting"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.lines(), QStringList{"Could not create the calendar test."});
    // A failed save must leave no event file behind, and must not fall back to making Hourward's
    // own calendar.
    EXPECT_EQ(workFiles(), QStringList());
    EXPECT_FALSE(QDir(m_sandbox.data() + "/Hourward/calendars").exists());
}

} // namespace
