// The data server as a calendar source, against the real registry and calendar factory (started
// by activation on the private bus of scripts/with-eds) and a CalDAV calendar on a real Radicale:
// its events live only in the data server's cache, never in a file the local store could read.
#include "app/platform/settings.h"
#include "app/sources/calendar_discovery.h"
#include "app/sources/calendar_file_reader.h"
#include "app/sources/desktop_calendar_reader.h"
#include "app/sources/eds_calendar_reader.h"
#include "core/clock.h"

#include "calendar_test_support.h"
#include "eds_test_server.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <libecal/libecal.h>
#include <signal.h>

#include <chrono>
#include <functional>

using namespace CalendarTesting;

namespace {

// 2025-03-03 10:00:00 UTC, a Monday, six days before New York moves its clocks forward.
constexpr double kMonday = 1740996000;
constexpr double kMinute = 60;
constexpr double kWeek = 7 * kDay;
// Generous for a loaded machine: a CalDAV sync, or the registry starting again.
constexpr int kPatienceMs = 120000;

const QByteArray kNewYork = "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\n"
                            "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
                            "TZNAME:EDT\r\nDTSTART:19700308T020000\r\n"
                            "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nEND:DAYLIGHT\r\n"
                            "BEGIN:STANDARD\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\n"
                            "TZNAME:EST\r\nDTSTART:19701101T020000\r\n"
                            "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nEND:STANDARD\r\n"
                            "END:VTIMEZONE\r\n";

QByteArray stamped(const QByteArray& lines) {
    return event("DTSTAMP:20250101T000000Z\r\n" + lines);
}

// Mondays at 05:30 in New York from 24 February, the one of 10 March moved to 06:30; the rest
// of the calendar shows the meeting rules.
QList<std::pair<QString, QByteArray>> teamEvents() {
    return {
        {QStringLiteral("weekly.ics"),
         calendar(kNewYork +
                  stamped("UID:weekly\r\nSUMMARY:Weekly sync\r\n"
                          "DTSTART;TZID=America/New_York:20250224T053000\r\n"
                          "DTEND;TZID=America/New_York:20250224T060000\r\n"
                          "RRULE:FREQ=WEEKLY;COUNT=6\r\n"
                          "LOCATION:https://meet.google.com/abc-defg-hij\r\n") +
                  stamped("UID:weekly\r\nSUMMARY:Weekly sync (moved)\r\n"
                          "RECURRENCE-ID;TZID=America/New_York:20250310T053000\r\n"
                          "DTSTART;TZID=America/New_York:20250310T063000\r\n"
                          "DTEND;TZID=America/New_York:20250310T070000\r\n"
                          "LOCATION:https://meet.google.com/abc-defg-hij\r\n"))},
        {QStringLiteral("declined.ics"),
         calendar(stamped("UID:declined\r\nSUMMARY:Declined review\r\n"
                          "DTSTART:20250304T150000Z\r\nDTEND:20250304T160000Z\r\n"
                          "ORGANIZER:mailto:boss@example.com\r\n"
                          "ATTENDEE;PARTSTAT=DECLINED:mailto:Me@Example.com\r\n"))},
        {QStringLiteral("planning.ics"),
         calendar(stamped("UID:planning\r\nSUMMARY:Planning\r\n"
                          "DTSTART:20250305T150000Z\r\nDTEND:20250305T160000Z\r\n"
                          "URL:https://zoom.us/j/5550100\r\n"
                          "ORGANIZER:mailto:boss@example.com\r\n"
                          "ATTENDEE;PARTSTAT=DECLINED:mailto:someone@example.com\r\n"
                          "ATTENDEE;PARTSTAT=ACCEPTED:mailto:me@example.com\r\n"))},
        {QStringLiteral("holiday.ics"),
         calendar(stamped("UID:holiday\r\nSUMMARY:Holiday\r\n"
                          "DTSTART;VALUE=DATE:20250306\r\nDTEND;VALUE=DATE:20250307\r\n"))},
        {QStringLiteral("cancelled.ics"),
         calendar(stamped("UID:cancelled\r\nSUMMARY:Cancelled demo\r\nSTATUS:CANCELLED\r\n"
                          "DTSTART:20250307T150000Z\r\nDTEND:20250307T160000Z\r\n"))},
    };
}

struct Seen {
    QString title;
    double start;
    double end;
    QString joinURL;

    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << seen.title.toStdString() << " " << qint64(seen.start) << "-" << qint64(seen.end) << " "
         << seen.joinURL.toStdString();
}

QList<Seen> inCalendar(const QList<Meeting>& meetings, const QString& calendar) {
    QList<Seen> seen;
    for (const Meeting& meeting : meetings) {
        if (meeting.calendar == calendar)
            seen.append(
                {meeting.title, meeting.start, meeting.end, meeting.joinURL.value_or(QString())});
    }
    return seen;
}

bool lists(const QList<CalendarOption>& calendars, const CalendarOption& wanted) {
    return calendars.contains(wanted);
}

// Reads until `wanted` holds, waiting for the reader's change notices in between (a CalDAV
// calendar fills its cache in the background); the last read, wanted or not.
CalendarRead readUntil(CalendarReader& reader, double now,
                       const std::function<bool(const CalendarRead&)>& wanted) {
    QSignalSpy changed(&reader, &CalendarReader::storeChanged);
    const QDeadlineTimer deadline(kPatienceMs);
    CalendarRead seen = awaited(reader.read(now));
    while (!wanted(seen) && !deadline.hasExpired()) {
        changed.wait(2000);
        seen = awaited(reader.read(now));
    }
    return seen;
}

bool hasTitle(const CalendarRead& seen, const QString& title) {
    return std::any_of(seen.events.cbegin(), seen.events.cend(),
                       [&](const Meeting& meeting) { return meeting.title == title; });
}

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using ObjectPtr = std::unique_ptr<T, GObjectUnref>;

// A client of the team calendar of the test's own, as another program (GNOME Calendar) would be.
ObjectPtr<ECalClient> teamClient() {
    const ObjectPtr<ESourceRegistry> registry(e_source_registry_new_sync(nullptr, nullptr));
    if (!registry)
        return nullptr;
    const ObjectPtr<ESource> source(
        e_source_registry_ref_source(registry.get(), EdsTestServer::teamUid));
    if (!source)
        return nullptr;
    return ObjectPtr<ECalClient>(E_CAL_CLIENT(e_cal_client_connect_sync(
        source.get(), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 60, nullptr, nullptr)));
}

const CalendarOption kTeam{QString::fromLatin1(EdsTestServer::teamUid), QStringLiteral("Team"),
                           QStringLiteral("Test Server")};

class EdsCalendarReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new EdsTestServer;
        s_serverStarted = s_server->start(teamEvents());
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    EdsCalendarReaderTest()
        : m_settings(m_dir.path() + QStringLiteral("/settings.conf")), m_clock(kMonday) {}

    void SetUp() override { ASSERT_TRUE(s_serverStarted) << "Radicale did not start"; }

    // The team calendar once its cache holds the server's events.
    CalendarRead readTeam(CalendarReader& reader) {
        return readUntil(reader, kMonday,
                         [](const CalendarRead& seen) { return hasTitle(seen, "Planning"); });
    }

    static inline EdsTestServer* s_server = nullptr;
    static inline bool s_serverStarted = false;
    QTemporaryDir m_dir;
    Settings m_settings;
    ManualClock m_clock;
};

TEST_F(EdsCalendarReaderTest, ListsEveryEnabledCalendarWithItsAccount) {
    EdsCalendarReader reader(m_settings, m_clock);
    EXPECT_FALSE(reader.hasFullAccess()) << "nothing is known before the first read";

    // A data server starting cold may take longer than a read waits for it.
    const CalendarRead seen =
        readUntil(reader, kMonday, [](const CalendarRead& read) { return read.access; });
    ASSERT_TRUE(seen.access);
    EXPECT_TRUE(lists(seen.calendars, kTeam));
    // The data server's own local calendar is one of its calendars too.
    const bool personal = std::any_of(seen.calendars.cbegin(), seen.calendars.cend(),
                                      [](const CalendarOption& option) {
                                          return option.id == QStringLiteral("system-calendar");
                                      });
    EXPECT_TRUE(personal);
    for (qsizetype i = 1; i < seen.calendars.size(); ++i)
        EXPECT_LE(seen.calendars[i - 1].name.compare(seen.calendars[i].name, Qt::CaseInsensitive),
                  0);

    // The plain questions answer from the read, without asking the server again.
    EXPECT_TRUE(reader.hasFullAccess());
    EXPECT_EQ(reader.calendars(), seen.calendars);
    const auto access = reader.requestAccess();
    ASSERT_TRUE(access.ok());
    EXPECT_TRUE(access.value());
}

TEST_F(EdsCalendarReaderTest, ReadsTheWindowWithTheMeetingRules) {
    EdsCalendarReader reader(m_settings, m_clock);
    const CalendarRead seen = readTeam(reader);
    ASSERT_TRUE(seen.access);

    // New York's clocks go forward on 9 March: 05:30 is 10:30 UTC before, 09:30 UTC after, so
    // the third Monday falls inside the 14 days only when the server applies the change.
    const QString meet = QStringLiteral("https://meet.google.com/abc-defg-hij");
    const QList<Seen> expected{
        {"Weekly sync", kMonday + 30 * kMinute, kMonday + 60 * kMinute, meet},
        {"Planning", kMonday + 2 * kDay + 5 * kHour, kMonday + 2 * kDay + 6 * kHour,
         "https://zoom.us/j/5550100"},
        {"Weekly sync (moved)", kMonday + kWeek + 30 * kMinute, kMonday + kWeek + 60 * kMinute,
         meet},
        {"Weekly sync", kMonday + 2 * kWeek - 30 * kMinute, kMonday + 2 * kWeek, meet},
    };
    EXPECT_EQ(inCalendar(seen.events, QStringLiteral("Team")), expected);
    for (const Meeting& meeting : seen.events)
        EXPECT_EQ(meeting.source, QStringLiteral("mac"));

    // An excluded calendar is listed but not read.
    m_settings.setExcludedCalendars({kTeam.id});
    const CalendarRead excluded = awaited(reader.read(kMonday));
    EXPECT_TRUE(lists(excluded.calendars, kTeam));
    EXPECT_TRUE(inCalendar(excluded.events, QStringLiteral("Team")).isEmpty());
}

TEST_F(EdsCalendarReaderTest, SeesAChangeMadeByAnotherProgram) {
    EdsCalendarReader reader(m_settings, m_clock);
    ASSERT_TRUE(readTeam(reader).access);

    const ObjectPtr<ECalClient> client = teamClient();
    ASSERT_TRUE(client);
    const ObjectPtr<ICalComponent> added(i_cal_component_new_from_string(
        stamped("UID:added-elsewhere\r\nSUMMARY:Added elsewhere\r\n"
                "DTSTART:20250306T170000Z\r\nDTEND:20250306T173000Z\r\n")
            .constData()));
    ASSERT_TRUE(added);
    // Notices of connecting the calendars come first; the one awaited below must be the view's.
    QSignalSpy changed(&reader, &CalendarReader::storeChanged);
    const QDeadlineTimer quiet(kPatienceMs);
    while (changed.wait(3000) && !quiet.hasExpired()) {
    }
    changed.clear();
    ASSERT_TRUE(e_cal_client_create_object_sync(
        client.get(), added.get(), E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr, nullptr));

    // The view reports it: no read is needed to learn that something changed.
    const QDeadlineTimer deadline(kPatienceMs);
    while (changed.isEmpty() && !deadline.hasExpired())
        changed.wait(1000);
    EXPECT_FALSE(changed.isEmpty());
    const CalendarRead seen = readUntil(reader, kMonday, [](const CalendarRead& read) {
        return hasTitle(read, "Added elsewhere");
    });
    EXPECT_TRUE(hasTitle(seen, "Added elsewhere"));

    e_cal_client_remove_object_sync(client.get(), "added-elsewhere", nullptr, E_CAL_OBJ_MOD_ALL,
                                    E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr);
    const CalendarRead removed = readUntil(reader, kMonday, [](const CalendarRead& read) {
        return !hasTitle(read, "Added elsewhere");
    });
    EXPECT_FALSE(hasTitle(removed, "Added elsewhere"));
}

// The test meeting goes through the data server into its default calendar, which keeps it in
// Evolution's own file; read beside the data server, that file must not give it twice.
TEST_F(EdsCalendarReaderTest, CreatesTheTestMeetingInTheDefaultCalendar) {
    // A vdirsyncer folder beside the data server: read too.
    const QString vdir = QDir::homePath() + QStringLiteral("/.calendars/work");
    writeFile(vdir + QStringLiteral("/displayname"), "Work\n");
    writeFile(vdir + QStringLiteral("/standup.ics"),
              calendar(stamped("UID:standup\r\nSUMMARY:Standup\r\n"
                               "DTSTART:20250303T110000Z\r\nDTEND:20250303T111500Z\r\n")));
    const std::unique_ptr<DesktopCalendarReader> reader =
        DesktopCalendarReader::make(m_settings, m_clock);
    const CalendarRead first = readTeam(*reader);
    ASSERT_TRUE(first.access);
    EXPECT_TRUE(lists(first.calendars, kTeam));
    const QList<Seen> standup{{"Standup", kMonday + kHour, kMonday + kHour + 15 * kMinute, ""}};
    EXPECT_EQ(inCalendar(first.events, QStringLiteral("Work")), standup);
    EXPECT_TRUE(hasTitle(first, "Planning"));

    const NewCalendarEvent test{QStringLiteral("Hourward reminder test"),
                                kMonday + 300,
                                kMonday + 600,
                                QStringLiteral("Private test."),
                                60,
                                {}};
    const auto created = awaited(reader->createEvent(test));
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(created.value(), QStringLiteral("Personal"));

    const CalendarRead seen = readUntil(*reader, kMonday, [](const CalendarRead& read) {
        return hasTitle(read, "Hourward reminder test");
    });
    const QList<Seen> expected{{"Hourward reminder test", kMonday + 300, kMonday + 600, ""}};
    EXPECT_EQ(inCalendar(seen.events, QStringLiteral("Personal")), expected);

    // The file the local store would read on its own holds the same event.
    CalendarFileReader files(m_settings, m_clock);
    const CalendarRead fromFiles = readUntil(files, kMonday, [](const CalendarRead& read) {
        return hasTitle(read, "Hourward reminder test");
    });
    EXPECT_TRUE(hasTitle(fromFiles, "Hourward reminder test"))
        << CalendarDiscovery::evolutionRoot().toStdString();
    const CalendarRead again = awaited(reader->read(kMonday));
    EXPECT_EQ(inCalendar(again.events, QStringLiteral("Personal")), expected);
    for (const CalendarOption& option : again.calendars)
        EXPECT_NE(option.account, QStringLiteral("Evolution")) << option.name.toStdString();
}

TEST_F(EdsCalendarReaderTest, RecoversWhenTheRegistryQuits) {
    EdsCalendarReader reader(m_settings, m_clock);
    ASSERT_TRUE(readTeam(reader).access);

    const QString registryName = QStringLiteral("org.gnome.evolution.dataserver.Sources5");
    const auto pid = QDBusConnection::sessionBus().interface()->servicePid(registryName);
    ASSERT_TRUE(pid.isValid());
    QSignalSpy changed(&reader, &CalendarReader::storeChanged);
    ASSERT_EQ(::kill(pid_t(pid.value()), SIGKILL), 0);

    // A notice, which makes the model read again; that read starts the registry anew.
    const QDeadlineTimer deadline(kPatienceMs);
    while (changed.isEmpty() && !deadline.hasExpired())
        changed.wait(1000);
    EXPECT_FALSE(changed.isEmpty());
    const CalendarRead seen = readTeam(reader);
    EXPECT_TRUE(seen.access);
    EXPECT_TRUE(lists(seen.calendars, kTeam));
    EXPECT_TRUE(hasTitle(seen, "Planning"));
}

// The calendar factory processes of this test's own session (the factory and the backend
// processes it starts), found by the session bus they were started on: other sessions on the
// machine are not touched.
QList<pid_t> calendarFactories() {
    const QByteArray bus = "DBUS_SESSION_BUS_ADDRESS=" + qgetenv("DBUS_SESSION_BUS_ADDRESS");
    QList<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile command(QStringLiteral("/proc/%1/comm").arg(pid));
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!command.open(QIODevice::ReadOnly) || !environment.open(QIODevice::ReadOnly))
            continue;
        if (!command.readAll().startsWith("evolution-calen"))
            continue;
        if (environment.readAll().split('\0').contains(bus))
            found.append(pid);
    }
    return found;
}

// Stops the calendar factories while it lives, as a backend that hangs on its server would.
class StoppedFactories {
public:
    StoppedFactories() : m_pids(calendarFactories()) {
        for (const pid_t pid : std::as_const(m_pids))
            ::kill(pid, SIGSTOP);
    }
    ~StoppedFactories() {
        for (const pid_t pid : std::as_const(m_pids))
            ::kill(pid, SIGCONT);
    }
    StoppedFactories(const StoppedFactories&) = delete;
    StoppedFactories& operator=(const StoppedFactories&) = delete;
    [[nodiscard]] bool any() const { return !m_pids.isEmpty(); }

private:
    QList<pid_t> m_pids;
};

// A factory that hangs past the deadline holds up no calendar folder: a meeting added to a folder
// meanwhile is read at once, the data server's last meetings stand in for it, and it is named
// late. Its answer, once it comes, is used again.
TEST_F(EdsCalendarReaderTest, AHangingFactoryDelaysNoFolderAndHidesNoMeeting) {
    const QString vdir = QDir::homePath() + QStringLiteral("/.calendars/folder");
    writeFile(vdir + QStringLiteral("/one.ics"),
              calendar(stamped("UID:one\r\nSUMMARY:Folder one\r\n"
                               "DTSTART:20250303T110000Z\r\nDTEND:20250303T111500Z\r\n")));
    auto server = std::make_unique<EdsCalendarReader>(m_settings, m_clock);
    EdsCalendarReader& eds = *server;
    eds.setDeadline(std::chrono::milliseconds(1500));
    DesktopCalendarReader reader(std::move(server),
                                 std::make_unique<CalendarFileReader>(m_settings, m_clock));
    ASSERT_TRUE(hasTitle(readTeam(reader), "Planning"));
    {
        const StoppedFactories stopped;
        ASSERT_TRUE(stopped.any());
        writeFile(vdir + QStringLiteral("/two.ics"),
                  calendar(stamped("UID:two\r\nSUMMARY:Folder two\r\n"
                                   "DTSTART:20250303T120000Z\r\nDTEND:20250303T121500Z\r\n")));
        // Twice: the second read must not queue a question behind the one still unanswered.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const CalendarRead seen = awaited(reader.read(kMonday), 60000);
            EXPECT_TRUE(hasTitle(seen, "Folder two"));
            EXPECT_TRUE(hasTitle(seen, "Planning"));
            EXPECT_EQ(seen.late, QStringList{EdsCalendarReader::sourceName});
        }
    }
    const CalendarRead after =
        readUntil(reader, kMonday, [](const CalendarRead& read) { return read.late.isEmpty(); });
    EXPECT_TRUE(after.late.isEmpty());
    EXPECT_TRUE(hasTitle(after, "Planning"));
    EXPECT_TRUE(hasTitle(after, "Folder two"));
}

// A factory that crashes takes no meeting along: its calendars' last meetings stand until it is
// back, and every read meanwhile still holds them.
TEST_F(EdsCalendarReaderTest, AFactoryKilledKeepsTheLastMeetings) {
    EdsCalendarReader reader(m_settings, m_clock);
    ASSERT_TRUE(hasTitle(readTeam(reader), "Planning"));
    const QList<pid_t> factories = calendarFactories();
    ASSERT_FALSE(factories.isEmpty());
    for (const pid_t pid : factories)
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const CalendarRead seen = awaited(reader.read(kMonday));
        EXPECT_TRUE(hasTitle(seen, "Planning"));
        EXPECT_TRUE(hasTitle(seen, "Weekly sync"));
    }
    // Connected afresh, it answers again.
    const CalendarRead back = readUntil(reader, kMonday, [](const CalendarRead& read) {
        return read.unreadable.isEmpty() && read.late.isEmpty() && hasTitle(read, "Planning");
    });
    EXPECT_TRUE(back.unreadable.isEmpty());
    EXPECT_TRUE(hasTitle(back, "Planning"));
}

// An event repeating every second in a shared CalDAV calendar would be millions of instances at
// every read; it is refused before the server expands it, and the rest of the calendar is read
// as ever.
TEST_F(EdsCalendarReaderTest, AnEventRepeatingEverySecondIsRefused) {
    EdsCalendarReader reader(m_settings, m_clock);
    ASSERT_TRUE(hasTitle(readTeam(reader), "Planning"));
    const ObjectPtr<ECalClient> client = teamClient();
    ASSERT_TRUE(client);
    const QByteArray description = "DESCRIPTION:" + QByteArray(4000, 'x') + "\r\n";
    const QList<QByteArray> added{
        stamped("UID:every-second\r\nSUMMARY:Every second\r\nDTSTART:20250303T000000Z\r\n"
                "DTEND:20250303T000001Z\r\nRRULE:FREQ=SECONDLY\r\n" +
                description),
        stamped("UID:every-week\r\nSUMMARY:Every week\r\nDTSTART:20250303T160000Z\r\n"
                "DTEND:20250303T163000Z\r\nRRULE:FREQ=WEEKLY\r\n" +
                description),
    };
    for (const QByteArray& text : added) {
        const ObjectPtr<ICalComponent> component(
            i_cal_component_new_from_string(text.mid(text.indexOf("BEGIN:VEVENT")).constData()));
        ASSERT_TRUE(component);
        ASSERT_TRUE(e_cal_client_create_object_sync(
            client.get(), component.get(), E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr, nullptr));
    }
    const CalendarRead seen = readUntil(
        reader, kMonday, [](const CalendarRead& read) { return hasTitle(read, "Every week"); });
    const auto count = [&](const QString& title) {
        return std::count_if(seen.events.cbegin(), seen.events.cend(),
                             [&](const Meeting& meeting) { return meeting.title == title; });
    };
    EXPECT_EQ(count(QStringLiteral("Every week")), 2);
    EXPECT_EQ(count(QStringLiteral("Every second")), 0);
    EXPECT_TRUE(hasTitle(seen, "Planning"));
    EXPECT_TRUE(hasTitle(seen, "Weekly sync"));
    for (const char* uid : {"every-second", "every-week"})
        e_cal_client_remove_object_sync(client.get(), uid, nullptr, E_CAL_OBJ_MOD_ALL,
                                        E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr);
}

// Run on a bus where nothing provides the data server (a desktop without it).
TEST(EdsMissing, TheFileStoreWorksAlone) {
    PrivateHome home;
    QTemporaryDir dir;
    Settings settings(dir.path() + QStringLiteral("/settings.conf"));
    const ManualClock clock(kMonday);
    const QString vdir = home.path(QStringLiteral(".calendars/work"));
    writeFile(vdir + QStringLiteral("/displayname"), "Work\n");
    writeFile(vdir + QStringLiteral("/standup.ics"),
              calendar(stamped("UID:standup\r\nSUMMARY:Standup\r\n"
                               "DTSTART:20250303T110000Z\r\nDTEND:20250303T111500Z\r\n")));

    EdsCalendarReader server(settings, clock);
    const CalendarRead none = awaited(server.read(kMonday));
    EXPECT_FALSE(none.access);
    EXPECT_FALSE(server.installed());
    const auto asked = server.requestAccess();
    ASSERT_TRUE(asked.ok()) << "a missing data server is no failure";
    EXPECT_FALSE(asked.value());

    const std::unique_ptr<DesktopCalendarReader> reader =
        DesktopCalendarReader::make(settings, clock);
    const CalendarRead seen = awaited(reader->read(kMonday));
    ASSERT_TRUE(seen.access);
    ASSERT_EQ(seen.calendars.size(), 1);
    EXPECT_EQ(seen.calendars[0].name, QStringLiteral("Work"));
    const QList<Seen> expected{{"Standup", kMonday + kHour, kMonday + kHour + 15 * kMinute, ""}};
    EXPECT_EQ(inCalendar(seen.events, QStringLiteral("Work")), expected);
    const auto access = reader->requestAccess();
    ASSERT_TRUE(access.ok());
    EXPECT_TRUE(access.value());
}

// Run on a bus whose registry is installed but cannot start: connecting is a failed request,
// while the files are still read.
TEST(EdsBroken, ConnectingFailsAndTheFilesAreStillRead) {
    PrivateHome home;
    QTemporaryDir dir;
    Settings settings(dir.path() + QStringLiteral("/settings.conf"));
    const ManualClock clock(kMonday);
    writeFile(home.path(QStringLiteral(".calendars/work/standup.ics")),
              calendar(stamped("UID:standup\r\nSUMMARY:Standup\r\n"
                               "DTSTART:20250303T110000Z\r\nDTEND:20250303T111500Z\r\n")));

    const std::unique_ptr<DesktopCalendarReader> reader =
        DesktopCalendarReader::make(settings, clock);
    const CalendarRead seen = awaited(reader->read(kMonday));
    EXPECT_TRUE(seen.access);
    EXPECT_TRUE(hasTitle(seen, "Standup"));
    const auto asked = reader->requestAccess();
    ASSERT_FALSE(asked.ok());
    EXPECT_EQ(asked.error(), CalendarAccessError::requestFailed);
}

} // namespace
