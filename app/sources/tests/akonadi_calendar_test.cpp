// KDE's calendars through the real helper and a real, private Akonadi (scripts/with-akonadi) whose
// iCalendar file resource holds the test's calendar, written relative to the present, since the
// helper reads the window around the real time.
#include "app/platform/settings.h"
#include "app/sources/akonadi_calendar_reader.h"
#include "app/sources/desktop_calendar_reader.h"
#include "core/clock.h"
#include "testing/bounded_wait.h"

#include "calendar_test_support.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>

using namespace CalendarTesting;

namespace {

// The limit for waits on Akonadi's own processes: the agent loading its file, a change coming back
// as a snapshot, a helper being restarted. The waits without it use the default limit of
// `awaitWithin`.
constexpr auto kPatience = std::chrono::seconds(60);

// iCalendar's UTC form: 0 gives 19700101T000000Z. The quotes keep T and Z literal in Qt's pattern.
// The first eight characters are the date alone, which the all-day event takes with `left(8)`.
QByteArray utc(double seconds) {
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC)
        .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
        .toLatin1();
}

// The wall-clock time in `zone`, without a Z: 0 in Asia/Tokyo gives 19700101T090000. It names no
// instant by itself, so the property it goes into has to carry the same zone as its TZID.
QByteArray local(double seconds, const char* zone) {
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone(zone))
        .toString(QStringLiteral("yyyyMMdd'T'HHmmss"))
        .toLatin1();
}

// The BYDAY code of the UTC day. Qt counts Monday as 1 and Sunday as 7, hence the minus one: 1
// January 1970, a Thursday, is day 4 and gives names[3], "TH". The day is taken in UTC because the
// series' DTSTART is written in UTC too.
QByteArray weekday(double seconds) {
    static const char* names[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    return names[QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC).date().dayOfWeek() - 1];
}

// Adds the DTSTAMP that iCalendar requires of an event, the same for each, so that it plays no
// part in the results. Each of `lines` has to end in CRLF, since the text is joined as it stands.
QByteArray stamped(const QByteArray& lines) {
    return event("DTSTAMP:20270101T000000Z\r\n" + lines);
}

// What the calendar holds, around `base` (the present, to the minute): a weekly series on two days
// a week, its second occurrence excluded and its third moved by two hours; a meeting in Tokyo's
// zone and one in New York's; an all-day event; one the user declined and one another attendee
// declined; a cancelled one; and a video meeting due in two minutes.
QByteArray teamCalendar(double base) {
    // With `base` on a Wednesday at 10:00 the series starts at 11:00 and repeats on WE and TH.
    // Thursday, day 1, is excluded; the next Wednesday, day 7, moves from 11:00 to 13:00; day 8 is
    // an ordinary occurrence again.
    const double series = base + kHour;
    // The moved occurrence shares the series' UID, and its RECURRENCE-ID names the start it had
    // before the move, which is what ties the two together. It has no LOCATION, so it is expected
    // without a link. The holiday's DTEND is exclusive: day 4 to day 5 is one day. Planning
    // carries its link in URL instead of LOCATION, and is declined by someone else, so it has to
    // stay.
    return calendar(
        stamped("UID:weekly\r\nSUMMARY:Weekly sync\r\nDTSTART:" + utc(series) + "\r\nDTEND:" +
                utc(series + 1800) + "\r\nRRULE:FREQ=WEEKLY;BYDAY=" + weekday(series) + "," +
                weekday(series + kDay) + "\r\nEXDATE:" + utc(series + kDay) +
                "\r\nLOCATION:https://meet.google.com/abc-defg-hij\r\n") +
        stamped("UID:weekly\r\nSUMMARY:Weekly sync (moved)\r\nRECURRENCE-ID:" +
                utc(series + 7 * kDay) + "\r\nDTSTART:" + utc(series + 7 * kDay + 2 * kHour) +
                "\r\nDTEND:" + utc(series + 7 * kDay + 2 * kHour + 1800) + "\r\n") +
        stamped("UID:tokyo\r\nSUMMARY:Tokyo review\r\nDTSTART;TZID=Asia/Tokyo:" +
                local(base + 2 * kDay, "Asia/Tokyo") + "\r\nDTEND;TZID=Asia/Tokyo:" +
                local(base + 2 * kDay + kHour, "Asia/Tokyo") + "\r\n") +
        stamped("UID:newyork\r\nSUMMARY:New York sync\r\nDTSTART;TZID=America/New_York:" +
                local(base + 3 * kDay, "America/New_York") + "\r\nDTEND;TZID=America/New_York:" +
                local(base + 3 * kDay + kHour, "America/New_York") + "\r\n") +
        stamped(
            "UID:holiday\r\nSUMMARY:Holiday\r\nDTSTART;VALUE=DATE:" + utc(base + 4 * kDay).left(8) +
            "\r\nDTEND;VALUE=DATE:" + utc(base + 5 * kDay).left(8) + "\r\n") +
        stamped("UID:declined\r\nSUMMARY:Declined review\r\nDTSTART:" + utc(base + 5 * kDay) +
                "\r\nDTEND:" + utc(base + 5 * kDay + kHour) +
                "\r\nORGANIZER:mailto:boss@example.com\r\n"
                "ATTENDEE;PARTSTAT=DECLINED:mailto:Me@Example.com\r\n") +
        stamped("UID:planning\r\nSUMMARY:Planning\r\nDTSTART:" + utc(base + 6 * kDay) +
                "\r\nDTEND:" + utc(base + 6 * kDay + kHour) +
                "\r\nURL:https://zoom.us/j/5550101\r\nORGANIZER:mailto:boss@example.com\r\n"
                "ATTENDEE;PARTSTAT=DECLINED:mailto:someone@example.com\r\n") +
        stamped("UID:cancelled\r\nSUMMARY:Cancelled\r\nSTATUS:CANCELLED\r\nDTSTART:" +
                utc(base + 2 * kHour) + "\r\nDTEND:" + utc(base + 3 * kHour) + "\r\n") +
        stamped("UID:standup\r\nSUMMARY:Standup\r\nDTSTART:" + utc(base + 120) + "\r\nDTEND:" +
                utc(base + 120 + 900) + "\r\nLOCATION:https://zoom.us/j/5550100\r\n"));
}

// What a test compares of a meeting. The holiday, the declined and the cancelled event have no
// entry in the list below. The list ends at day 8, so the reader's window has to close before the
// series' next occurrence, 14 days and an hour after the base.
struct Expected {
    const char* title;
    // Seconds from `m_base` to the start. The moved occurrence has 7 days and 3 hours: one hour
    // for the series' own start, two for the move.
    double offset;
    // Null where the meeting has no link.
    const char* joinURL;
};

// The meetings the calendar gives, in order.
const std::vector<Expected> kMeetings = {
    {"Standup", 120, "https://zoom.us/j/5550100"},
    {"Weekly sync", kHour, "https://meet.google.com/abc-defg-hij"},
    {"Tokyo review", 2 * kDay, nullptr},
    {"New York sync", 3 * kDay, nullptr},
    {"Planning", 6 * kDay, "https://zoom.us/j/5550101"},
    {"Weekly sync (moved)", 7 * kDay + 3 * kHour, nullptr},
    {"Weekly sync", 8 * kDay + kHour, "https://meet.google.com/abc-defg-hij"},
};

QString helperProgram() {
    return QStringLiteral(HOURWARD_AKONADI_HELPER);
}

// Calls Akonadi's agent manager on the session bus and blocks until it answers. What the reply
// holds is dropped; an error, such as the service not being there, gives false.
bool akonadiCall(const char* method, const QVariantList& arguments = {}) {
    QDBusInterface agents(QStringLiteral("org.freedesktop.Akonadi.Control"),
                          QStringLiteral("/AgentManager"),
                          QStringLiteral("org.freedesktop.Akonadi.AgentManager"));
    return agents.callWithArgumentList(QDBus::Block, QLatin1String(method), arguments).type() ==
           QDBusMessage::ReplyMessage;
}

// Waits for the command to end and returns its exit code. QProcess gives a negative number when
// the program cannot be started or crashes, so zero alone means success.
int akonadictl(const char* command) {
    return QProcess::execute(QStringLiteral("akonadictl"), {QLatin1String(command)});
}

// Gives each test its own calendar file and base time, and asks Akonadi for an agent that serves
// the file. The tests pass `m_base` to the reader, not the current time, so the expected offsets
// hold however long the waits take.
class AkonadiCalendarTest : public ::testing::Test {
protected:
    // The order matters: the calendar and both configuration files have to be on disk before the
    // agent is created, because it looks for its path when it starts.
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // Rounded down to the minute: 10:15:42 becomes 10:15:00. The standup, two minutes after
        // the base, is then still at least a minute ahead when the setup begins.
        m_base = std::floor(double(QDateTime::currentSecsSinceEpoch()) / 60) * 60;
        m_file = m_folder.filePath(QStringLiteral("work.ics"));
        writeFile(m_file, teamCalendar(m_base));
        // The user is Me@Example.com by KDE's identities, not by Hourward's setting.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        writeFile(config + QStringLiteral("/emailidentities"),
                  "[Identity #0]\nEmail Address=me@example.com\nIdentity=Me\n");
        // Akonadi names an agent's instances by type and number, so this configures the first
        // instance of the iCalendar resource. DisplayName is the calendar name the tests look for.
        writeFile(config + QStringLiteral("/akonadi_ical_resource_0rc"),
                  "[General]\nPath=" + m_file.toUtf8() + "\nDisplayName=Work\n");
        // The reply says that the agent exists, not that it has loaded the file; that is why the
        // tests poll for the meetings.
        ASSERT_TRUE(akonadiCall("createAgentInstance", {QStringLiteral("akonadi_ical_resource")}));
    }

    // A reader whose last snapshot holds the calendar's meetings.
    std::unique_ptr<AkonadiCalendarReader> readerWithMeetings() {
        // Uses EXPECT, because gtest's ASSERT macros work only in functions that return void.
        // After a timeout the reader is returned all the same, and the calling test goes on with
        // what it holds.
        auto reader = std::make_unique<AkonadiCalendarReader>(m_settings, helperProgram());
        EXPECT_TRUE(eventually([&] { return reader->events(m_base).size() >= 7; }, kPatience));
        return reader;
    }

    QTemporaryDir m_folder;
    QString m_file;
    double m_base = 0;
    // Readers see changes made to it after their construction, as the excluded calendar in the
    // first test shows. It therefore has to outlive them; they are locals of the test bodies and
    // go first.
    Settings m_settings;
};

TEST_F(AkonadiCalendarTest, GivesTheMeetingsOfTheFileByTheSharedRules) {
    const auto reader = readerWithMeetings();
    const QList<Meeting> meetings = reader->events(m_base);
    // An assertion that ends the test, since the loop below indexes `meetings` by the length of
    // `kMeetings`.
    ASSERT_EQ(meetings.size(), qsizetype(kMeetings.size()));
    for (size_t i = 0; i < kMeetings.size(); ++i) {
        SCOPED_TRACE(kMeetings[i].title);
        EXPECT_EQ(meetings[i].title, QLatin1String(kMeetings[i].title));
        // Exact comparison of doubles is sound here: the base and the offsets are whole seconds,
        // far below the size at which a double loses them.
        EXPECT_EQ(meetings[i].start, m_base + kMeetings[i].offset);
        // A missing link becomes an empty string on the left, and a null `joinURL` an empty one on
        // the right, so the two compare equal.
        EXPECT_EQ(meetings[i].joinURL.value_or(QString()), QLatin1String(kMeetings[i].joinURL));
        EXPECT_EQ(meetings[i].calendar, QStringLiteral("Work"));
        EXPECT_EQ(meetings[i].source, QStringLiteral("mac"));
    }
    EXPECT_EQ(meetings[1].end - meetings[1].start, 1800);
    // Entries 1 and 6 are day 0 and day 8 of one series, with the same UID and title, so the id
    // has to depend on the occurrence as well.
    EXPECT_NE(meetings[1].id, meetings[6].id) << "each occurrence is a meeting of its own";

    // Akonadi's own calendars (birthdays, the personal calendar it makes) are listed beside it.
    const QList<CalendarOption> calendars = reader->calendars();
    const auto work = std::find_if(calendars.cbegin(), calendars.cend(), [](const auto& option) {
        return option.name == QStringLiteral("Work");
    });
    ASSERT_NE(work, calendars.cend());
    EXPECT_EQ(work->account, QStringLiteral("Akonadi"));
    EXPECT_TRUE(work->id.startsWith(QStringLiteral("akonadi:")));

    const std::optional<CalendarRead> read = awaitWithin(reader->read(m_base));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->access);
    EXPECT_TRUE(read->unreadable.isEmpty());
    EXPECT_TRUE(read->late.isEmpty());

    // Nothing is awaited in between: the exclusion applies to the snapshot already held. All the
    // expected meetings are in Work, so none is left.
    m_settings.setExcludedCalendars({work->id});
    EXPECT_TRUE(reader->events(m_base).isEmpty());
}

TEST_F(AkonadiCalendarTest, ChangesThroughAkonadiAndInTheFileReachTheReader) {
    const auto reader = readerWithMeetings();
    const auto has = [&](const char* title) {
        const QList<Meeting> meetings = reader->events(m_base);
        return std::any_of(meetings.cbegin(), meetings.cend(), [title](const Meeting& meeting) {
            return meeting.title == QLatin1String(title);
        });
    };
    // Another client adds an event through Akonadi.
    NewCalendarEvent added{QStringLiteral("Added through Akonadi"),
                           m_base + 9 * kDay,
                           m_base + 9 * kDay + kHour,
                           QStringLiteral("notes"),
                           60,
                           QString()};
    QElapsedTimer took;
    took.start();
    const std::optional<Result<QString, CalendarWriteError>> created =
        awaitWithin(reader->createEvent(added), kPatience);
    // `created` is empty when the wait ran out; `ok()` is false when the write itself failed.
    ASSERT_TRUE(created && created->ok());
    // A successful write does not put the meeting into the reader's list at once. It has to come
    // back from Akonadi in a later snapshot, so the test polls for it.
    ASSERT_TRUE(eventually([&] { return has("Added through Akonadi"); }, kPatience));
    std::cout << "an event added through Akonadi arrived after " << took.elapsed() << " ms\n";

    // The file behind the calendar is edited.
    took.restart();
    // Built again from the same base, so the planning meeting's title is the one difference from
    // the text first written.
    QByteArray edited = teamCalendar(m_base);
    edited.replace("SUMMARY:Planning", "SUMMARY:Planning, edited");
    writeFile(m_file, edited);
    ASSERT_TRUE(eventually([&] { return has("Planning, edited"); }, kPatience));
    std::cout << "an edit to the file arrived after " << took.elapsed() << " ms\n";
}

// On a KDE desktop whose calendars are all in Akonadi (no calendar folder takes new events), the
// test meeting goes into Akonadi, and from there back into the meetings.
TEST_F(AkonadiCalendarTest, TheTestMeetingGoesIntoAkonadiWhereNoFolderTakesIt) {
    const SystemClock clock;
    const std::unique_ptr<DesktopCalendarReader> desktop =
        DesktopCalendarReader::make(m_settings, clock);
    // Akonadi's calendars arrive some time after the reader is made. Creating the event before
    // they are listed would leave no calendar to put it in.
    ASSERT_TRUE(eventually(
        [&] {
            const QList<CalendarOption> calendars = desktop->calendars();
            return std::any_of(calendars.cbegin(), calendars.cend(), [](const auto& option) {
                return option.name == QStringLiteral("Work");
            });
        },
        kPatience));
    const NewCalendarEvent test{QStringLiteral("Hourward reminder test"),
                                m_base + 300,
                                m_base + 600,
                                QStringLiteral("notes"),
                                60,
                                QStringLiteral("https://meet.jit.si/HourwardReminderTest-0")};
    const std::optional<Result<QString, CalendarWriteError>> created =
        awaitWithin(desktop->createEvent(test), kPatience);
    ASSERT_TRUE(created && created->ok());
    // The first Akonadi calendar that takes new events: Work, or one Akonadi made by itself.
    const QList<CalendarOption> calendars = desktop->calendars();
    EXPECT_TRUE(std::any_of(calendars.cbegin(), calendars.cend(), [&](const auto& option) {
        // The value of a successful `createEvent` is the name of the calendar that took the event,
        // not an id.
        return option.name == created->value() && option.account == QStringLiteral("Akonadi");
    })) << created->value().toStdString();
    EXPECT_TRUE(eventually(
        [&] {
            const QList<Meeting> meetings = desktop->events(m_base);
            // With its link, so that it alerts as a video meeting does.
            return std::any_of(meetings.cbegin(), meetings.cend(), [](const Meeting& meeting) {
                return meeting.title == QStringLiteral("Hourward reminder test") &&
                       meeting.joinURL ==
                           QStringLiteral("https://meet.jit.si/HourwardReminderTest-0");
            });
        },
        kPatience));
}

TEST_F(AkonadiCalendarTest, KeepsTheLastMeetingsWhileAkonadiIsAway) {
    const auto reader = readerWithMeetings();
    // Akonadi hands a series and its moved occurrence over as items of their own: on a loaded
    // machine a snapshot may come between the two. The meetings kept are those of a settled one.
    ASSERT_TRUE(eventually(
        [&] {
            const std::optional<CalendarRead> read = awaitWithin(reader->read(m_base));
            return read && read->events.size() == qsizetype(kMeetings.size());
        },
        kPatience));
    ASSERT_EQ(akonadictl("stop"), 0);
    ASSERT_TRUE(eventually(
        [&] {
            // Stopping takes effect in the reader with a delay, so it is asked again until it
            // reports Work as unreadable. Only then does the count below show that old meetings
            // are kept.
            const std::optional<CalendarRead> read = awaitWithin(reader->read(m_base));
            return read && read->unreadable.contains(QStringLiteral("Work"));
        },
        kPatience));
    const std::optional<CalendarRead> away = awaitWithin(reader->read(m_base));
    ASSERT_TRUE(away);
    EXPECT_EQ(away->events.size(), qsizetype(kMeetings.size())) << "the last good meetings stay";
}

TEST_F(AkonadiCalendarTest, AKilledHelperIsStartedAgainAndHidesNothingMeanwhile) {
    const auto reader = readerWithMeetings();
    const qint64 first = reader->helperProcessId();
    // Guards the next line: `kill` with process id 0 would signal the test's own process group.
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    // The id falls to 0 once the reader has noticed the death. The meetings are checked right
    // after, in the time without a helper.
    ASSERT_TRUE(eventually([&] { return reader->helperProcessId() == 0; }, kPatience));
    EXPECT_EQ(reader->events(m_base).size(), qsizetype(kMeetings.size()));
    // Created after the old helper's end was noticed, so a snapshot counted here comes from its
    // successor.
    QSignalSpy snapshots(reader.get(), &AkonadiCalendarReader::snapshotTaken);
    ASSERT_TRUE(eventually([&] { return !snapshots.isEmpty(); }, kPatience));
    EXPECT_NE(reader->helperProcessId(), first);
    EXPECT_EQ(reader->events(m_base).size(), qsizetype(kMeetings.size()));
}

} // namespace
