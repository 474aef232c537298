/*
 * Runs the calendar file reader against real files in a private home and checks what comes back:
 * meetings, calendar options, created events and change signals. Fixture tests lay out folders and
 * event files under one root, build a reader on the shared settings and manual clock, then ask it
 * questions. The clock stands at kNow, 2025-03-10 12:00 UTC, so the UTC stamps in the event texts
 * can be read as offsets from it. Settings may change after a reader is built, and its next answer
 * must follow them. Tests that write an event read it back through the same reader or from the
 * folder. One test checks the address lookup alone, without a reader.
 */
#include "app/sources/calendar_file_reader.h"

#include "app/platform/settings.h"
#include "app/sources/calendar_user_addresses.h"
#include "core/clock.h"

#include "calendar_test_support.h"

#include <QSignalSpy>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace CalendarTesting;

// `more` is appended as it stands, so it must consist of whole property lines, each ending in
// CRLF. The fixed duration puts the end 1800 s after the start; "20250310T130000Z" gives a meeting
// from kNow + 1 h to kNow + 1 h 30 min.
QByteArray timed(const QByteArray& uid, const QByteArray& start, const QByteArray& more = {}) {
    return event("UID:" + uid + "\r\nDTSTART:" + start + "\r\nDURATION:PT30M\r\n" + more);
}

// Builds the expected id with the same function that defines identities, so the tests don't depend
// on its text form. The result is dereferenced unchecked: pass only a uid and start that have an
// identity.
QString id(const QString& uid, double start) {
    return *Meeting::identity(uid, start);
}

// The store under one configured root, "cal" in a private home, beside Hourward's own folder.
class CalendarFileReaderTest : public testing::Test {
protected:
    // Only the setting is made here. The root folder itself doesn't exist until a test adds
    // something below it.
    CalendarFileReaderTest()
        : m_settings(m_home.path(QStringLiteral("settings.conf"))), m_clock(kNow) {
        m_settings.setCalendarRoots({root()});
    }

    QString root() const { return m_home.path(QStringLiteral("cal")); }
    QString folder(const QString& name) const { return root() + QLatin1Char('/') + name; }

    // With an empty display name no name file is written, which leaves that path free for a test
    // to fill in its own way.
    void addCalendar(const QString& name, const QByteArray& displayName = {}) const {
        QDir().mkpath(folder(name));
        if (!displayName.isEmpty())
            writeFile(folder(name) + QStringLiteral("/displayname"), displayName);
    }
    // The parameter `calendar` hides the helper of the same name, hence the qualified call that
    // wraps the events into a complete calendar text.
    void addEvent(const QString& calendar, const QString& file, const QByteArray& events) const {
        writeFile(folder(calendar) + QLatin1Char('/') + file, CalendarTesting::calendar(events));
    }
    // Calendars are identified by their canonical folder path. Qt gives an empty string for a path
    // that doesn't exist, so call this only after the folder was made.
    QString idOf(const QString& calendar) const {
        return QFileInfo(folder(calendar)).canonicalFilePath();
    }

    // The order of these members matters: the settings file lies inside the home, so the home must
    // be constructed first and destroyed last.
    PrivateHome m_home;
    Settings m_settings;
    ManualClock m_clock;
};

TEST_F(CalendarFileReaderTest, WithoutAReadableRootThereIsNoAccessUntilAsked) {
    // Replaces the root set by the fixture with one that doesn't exist. The questions must then
    // answer with empty lists.
    m_settings.setCalendarRoots({m_home.path(QStringLiteral("nowhere"))});
    CalendarFileReader reader(m_settings, m_clock);
    EXPECT_FALSE(reader.hasFullAccess());
    EXPECT_TRUE(reader.calendars().isEmpty());
    EXPECT_TRUE(reader.events(kNow).isEmpty());

    // Asking makes Hourward's own calendar folder, which is readable.
    const Result<bool, CalendarAccessError> asked = reader.requestAccess();
    ASSERT_TRUE(asked.ok());
    EXPECT_TRUE(asked.value());
    // The same reader must notice the new folder; access is not fixed at construction.
    EXPECT_TRUE(reader.hasFullAccess());
    EXPECT_TRUE(QFileInfo(m_home.dataHome() + QStringLiteral("/Hourward/calendars")).isDir());
}

TEST_F(CalendarFileReaderTest, EventsFollowTheMeetingRules) {
    // Without this address the reader could not tell the user's own refusal from that of another
    // guest, and "declined" would stay in the list.
    m_settings.setCalendarUserAddresses({QStringLiteral("me@example.org")});
    addCalendar(QStringLiteral("work"), "Work");
    // Eight events, three survivors. A meeting stays for about two minutes after its start:
    // 11:58:01 is kNow - 119 and is kept, 11:57:59 is kNow - 121 and is dropped. The zero-length,
    // all-day and cancelled events and the one the user declined drop out too, while a refusal by
    // someone else changes nothing.
    addEvent(QStringLiteral("work"), QStringLiteral("events.ics"),
             timed("kept", "20250310T115801Z", "SUMMARY:Started 119 s ago\r\n") +
                 timed("too-old", "20250310T115759Z", "SUMMARY:Started 121 s ago\r\n") +
                 event("UID:zero\r\nDTSTART:20250310T130000Z\r\nDTEND:20250310T130000Z\r\n") +
                 timed("declined", "20250310T130000Z",
                       "ATTENDEE;PARTSTAT=DECLINED:mailto:me@example.org\r\n") +
                 timed("declined-by-other", "20250310T150000Z",
                       "SUMMARY:Others declined\r\n"
                       "ATTENDEE;PARTSTAT=DECLINED:mailto:other@example.org\r\n") +
                 event("UID:all-day\r\nDTSTART;VALUE=DATE:20250311\r\n") +
                 timed("cancelled", "20250310T140000Z", "STATUS:CANCELLED\r\n") +
                 timed("untitled", "20250310T140000Z",
                       "URL:https://example.org/agenda\r\n"
                       "DESCRIPTION:Dial in: https://zoom.us/j/123?pwd=x\r\n"));
    CalendarFileReader reader(m_settings, m_clock);
    const QList<Meeting> meetings = reader.events(kNow);

    // Fatal on a wrong count, because the lines below index the list. The order is by start:
    // 11:58:01, 14:00, 15:00.
    ASSERT_EQ(meetings.size(), 3);
    EXPECT_EQ(meetings[0].id, id(QStringLiteral("kept"), kNow - 119));
    EXPECT_EQ(meetings[0].title, QStringLiteral("Started 119 s ago"));
    EXPECT_EQ(meetings[0].start, kNow - 119);
    EXPECT_EQ(meetings[0].end, kNow - 119 + 1800);
    EXPECT_EQ(meetings[0].calendar, QStringLiteral("Work"));
    EXPECT_EQ(meetings[0].source, QStringLiteral("mac"));
    EXPECT_EQ(meetings[0].joinURL, std::nullopt);
    EXPECT_FALSE(meetings[0].cancelled);
    EXPECT_FALSE(meetings[0].allDay);

    EXPECT_EQ(meetings[1].id, id(QStringLiteral("untitled"), kNow + 2 * kHour));
    EXPECT_EQ(meetings[1].title, QStringLiteral("Meeting"));
    // The meeting link is found in the description and preferred to the URL property, which here
    // is only an agenda page. Its query string must survive whole.
    EXPECT_EQ(meetings[1].joinURL, QStringLiteral("https://zoom.us/j/123?pwd=x"));

    EXPECT_EQ(meetings[2].title, QStringLiteral("Others declined"));
}

// Nothing in a calendar file says which attendee is its reader; Evolution knows the user's
// addresses from the mail identities and the CalDAV calendars set up in it.
TEST_F(CalendarFileReaderTest, EvolutionTellsWhoYouAreBesideTheSetting) {
    // The reader is never given this path; it finds the folder below the configuration home.
    const QString sources = m_home.configHome() + QStringLiteral("/evolution/sources/");
    writeFile(sources + QStringLiteral("identity.source"),
              "[Data Source]\nDisplayName=Me\n\n[Mail Identity]\nAddress=Me@Example.org\n"
              "Name=Me\n");
    writeFile(sources + QStringLiteral("work-calendar.source"),
              "[Data Source]\nDisplayName=Team\n\n[WebDAV Backend]\n"
              "EmailAddress=me@work.example.com\nResourcePath=/dav/\n");
    m_settings.setCalendarUserAddresses({QStringLiteral("me@home.example.net")});
    addCalendar(QStringLiteral("work"), "Work");
    // The uid doubles as the title, so the title of a surviving meeting tells which address was
    // not recognised.
    const auto declinedBy = [](const QByteArray& uid, const QByteArray& address) {
        return timed(uid, "20250310T130000Z",
                     "SUMMARY:" + uid + "\r\nATTENDEE;PARTSTAT=DECLINED:mailto:" + address +
                         "\r\n");
    };
    addEvent(QStringLiteral("work"), QStringLiteral("events.ics"),
             declinedBy("identity", "me@example.org") +
                 declinedBy("caldav", "ME@work.example.com") +
                 declinedBy("setting", "me@home.example.net") +
                 declinedBy("other", "other@example.org"));

    CalendarFileReader reader(m_settings, m_clock);
    const QList<Meeting> meetings = reader.events(kNow);
    ASSERT_EQ(meetings.size(), 1);
    EXPECT_EQ(meetings[0].title, QStringLiteral("other"));
    // The address from the setting comes first, then those from Evolution. Each keeps the case it
    // was written in; only the comparison ignores it.
    EXPECT_EQ(CalendarUserAddresses::of(m_settings),
              (QStringList{QStringLiteral("me@home.example.net"), QStringLiteral("Me@Example.org"),
                           QStringLiteral("me@work.example.com")}));
}

TEST(CalendarUserAddresses, OnlyTheUsersOwnAddressesAreTakenFromEvolution) {
    PrivateHome home;
    const QString sources = home.path(QStringLiteral("sources/"));
    // Only a.source and d.source yield an address. In a, the spaces around key and value are
    // trimmed; in d, the last line has no line break. An empty Address is not replaced by ReplyTo
    // (b), an Address in another section doesn't count (c), another file extension is passed over
    // (e), and bytes that aren't valid text do no harm (f).
    const struct {
        const char* file;
        QByteArray text;
    } files[] = {
        {"a.source", "# [Mail Identity]\n[Mail Identity]\n Address = a@example.org \n"},
        {"b.source", "[Mail Identity]\nAddress=\nReplyTo=reply@example.org\n"},
        {"c.source", "[Authentication]\nUser=login@example.org\nAddress=no@example.org\n"},
        {"d.source", "[Mail Account]\nIdentityUid=x\n[WebDAV Backend]\nEmailAddress=d@example.org"},
        {"e.txt", "[Mail Identity]\nAddress=not-a-source@example.org\n"},
        {"f.source", "\xff\xfe binary [Mail Identity"},
    };
    for (const auto& f : files)
        writeFile(sources + QString::fromLatin1(f.file), f.text);

    EXPECT_EQ(CalendarUserAddresses::evolution(sources),
              (QStringList{QStringLiteral("a@example.org"), QStringLiteral("d@example.org")}));
    // A missing folder, as on a machine without Evolution, gives an empty list.
    EXPECT_TRUE(CalendarUserAddresses::evolution(home.path(QStringLiteral("none"))).isEmpty());
}

TEST_F(CalendarFileReaderTest, TheFirstOfTwoEqualOccurrencesWinsAndOrderIsByStart) {
    addCalendar(QStringLiteral("a"), "Alpha");
    addCalendar(QStringLiteral("b"), "Beta");
    // "shared" has the same uid and start in both calendars, so both copies have one identity and
    // only one may appear.
    addEvent(QStringLiteral("a"), QStringLiteral("1.ics"),
             timed("shared", "20250310T140000Z", "SUMMARY:From Alpha\r\n") +
                 timed("later", "20250310T150000Z", "SUMMARY:Alpha later\r\n"));
    addEvent(QStringLiteral("b"), QStringLiteral("1.ics"),
             timed("shared", "20250310T140000Z", "SUMMARY:From Beta\r\n") +
                 timed("early", "20250310T130000Z", "SUMMARY:Beta early\r\n") +
                 timed("same-start", "20250310T150000Z", "SUMMARY:Beta later\r\n"));
    CalendarFileReader reader(m_settings, m_clock);
    QStringList titles;
    for (const Meeting& meeting : reader.events(kNow))
        titles.append(meeting.title);
    // 13:00 comes first although its calendar is the second. At 14:00 Alpha's copy stands for
    // both, and at 15:00 the two different meetings keep the order of their calendars.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Beta early"), QStringLiteral("From Alpha"),
                                   QStringLiteral("Alpha later"), QStringLiteral("Beta later")}));
}

TEST_F(CalendarFileReaderTest, ExcludedCalendarsAreNotRead) {
    addCalendar(QStringLiteral("work"), "Work");
    addCalendar(QStringLiteral("home"), "Home");
    addEvent(QStringLiteral("work"), QStringLiteral("w.ics"), timed("w", "20250310T130000Z"));
    addEvent(QStringLiteral("home"), QStringLiteral("h.ics"), timed("h", "20250310T130000Z"));
    CalendarFileReader reader(m_settings, m_clock);

    // Set after the reader was built, so the exclusion must be looked up at each question. The
    // second id matches no calendar here and must not disturb the first.
    m_settings.setExcludedCalendars(
        {idOf(QStringLiteral("work")), QStringLiteral("fantastical:x")});
    const QList<Meeting> meetings = reader.events(kNow);
    ASSERT_EQ(meetings.size(), 1);
    EXPECT_EQ(meetings[0].calendar, QStringLiteral("Home"));

    m_settings.setExcludedCalendars({idOf(QStringLiteral("work")), idOf(QStringLiteral("home"))});
    EXPECT_TRUE(reader.events(kNow).isEmpty());
}

TEST_F(CalendarFileReaderTest, CalendarsAreSortedByNameIgnoringCase) {
    addCalendar(QStringLiteral("1"), "beta");
    addCalendar(QStringLiteral("2"), "Alpha");
    addCalendar(QStringLiteral("3"), "gamma");
    addCalendar(QStringLiteral("4"), "alpha");
    CalendarFileReader reader(m_settings, m_clock);
    // The account shown is the root's path with the home folder shortened to "~".
    const QString account = QStringLiteral("~/cal");
    // Folder "1" comes third, so the order is that of the names, not of the folders. "Alpha" and
    // "alpha" are equal when case is ignored; folder "2" is expected before "4".
    EXPECT_EQ(
        reader.calendars(),
        (QList<CalendarOption>{{idOf(QStringLiteral("2")), QStringLiteral("Alpha"), account},
                               {idOf(QStringLiteral("4")), QStringLiteral("alpha"), account},
                               {idOf(QStringLiteral("1")), QStringLiteral("beta"), account},
                               {idOf(QStringLiteral("3")), QStringLiteral("gamma"), account}}));
}

// A named pipe among the calendar files (here behind a link named like an event file, and as a
// calendar's name file) would block the reader forever when opened: it is passed over like any
// other file that is not a calendar.
TEST_F(CalendarFileReaderTest, PipesAreNeverOpened) {
    addCalendar(QStringLiteral("work"));
    addEvent(QStringLiteral("work"), QStringLiteral("real.ics"), timed("real", "20250310T130000Z"));
    // The pipe lies outside the root, so the reader can reach it only through the link.
    const QString pipe = m_home.path(QStringLiteral("pipe"));
    // These steps are asserted because without the pipes the test would pass and prove nothing. If
    // the reader did open one, the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe), 0600), 0);
    ASSERT_TRUE(QFile::link(pipe, folder(QStringLiteral("work/linked.ics"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder(QStringLiteral("work/displayname"))), 0600), 0);
    CalendarFileReader reader(m_settings, m_clock);

    const QList<Meeting> meetings = reader.events(kNow);
    ASSERT_EQ(meetings.size(), 1);
    EXPECT_EQ(meetings[0].id, id(QStringLiteral("real"), kNow + kHour));
    // The name file can't be read, so the folder's name is used.
    EXPECT_EQ(meetings[0].calendar, QStringLiteral("work"));
}

// Starts five minutes after kNow and lasts five minutes. The 60 is the reminder's lead in seconds,
// which must come out in the file as a trigger of -PT1M.
NewCalendarEvent testEvent() {
    return {QStringLiteral("Hourward reminder test"),   kNow + 300, kNow + 600,
            QStringLiteral("Private test, no guests."), 60,         {}};
}

TEST_F(CalendarFileReaderTest, ANewEventGoesIntoTheFirstWritableCalendar) {
    addCalendar(QStringLiteral("excluded"), "Excluded");
    addCalendar(QStringLiteral("work"), "Work");
    addCalendar(QStringLiteral("zzz"), "Last");
    // The excluded folder comes first, so the choice has to skip it. By display name "Last" would
    // then come before "Work"; expecting "Work" shows that the choice doesn't follow the sorted
    // names.
    m_settings.setExcludedCalendars({idOf(QStringLiteral("excluded"))});
    CalendarFileReader reader(m_settings, m_clock);

    const auto created = awaited(reader.createEvent(testEvent()));
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(created.value(), QStringLiteral("Work"));

    // The reader picks the file name itself, so the test lists the folder to find it.
    const QStringList files =
        QDir(folder(QStringLiteral("work"))).entryList({"*.ics"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(folder(QStringLiteral("work")) + QLatin1Char('/') + files[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("ACTION:DISPLAY")));
    EXPECT_TRUE(text.contains(QStringLiteral("TRIGGER:-PT1M")));
    // The stamp comes from the injected clock, not the system's, which is why an exact time can be
    // expected.
    EXPECT_TRUE(text.contains(QStringLiteral("DTSTAMP:20250310T120000Z")));
    EXPECT_FALSE(text.contains(QStringLiteral("ATTENDEE")));

    // The store reads its own event back as a meeting.
    const QList<Meeting> meetings = reader.events(kNow);
    ASSERT_EQ(meetings.size(), 1);
    EXPECT_EQ(meetings[0].title, QStringLiteral("Hourward reminder test"));
    EXPECT_EQ(meetings[0].start, kNow + 300);
    EXPECT_EQ(meetings[0].end, kNow + 600);
    EXPECT_EQ(meetings[0].calendar, QStringLiteral("Work"));
}

// Single-file calendars belong to the program that keeps them (Evolution rewrites its file whole),
// so with only those Hourward makes a calendar of its own.
TEST_F(CalendarFileReaderTest, WithoutAWritableCalendarHourwardMakesItsOwn) {
    writeFile(folder(QStringLiteral("system/calendar.ics")), calendar({}));
    CalendarFileReader reader(m_settings, m_clock);
    const auto created = awaited(reader.createEvent(testEvent()));
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(created.value(), QStringLiteral("Hourward"));

    const QString own = m_home.dataHome() + QStringLiteral("/Hourward/calendars/personal");
    EXPECT_EQ(QDir(own).entryList({"*.ics"}, QDir::Files).size(), 1);
    bool listed = false;
    // Looks through the whole list, so the test doesn't depend on where the new calendar is placed
    // or on what else is listed.
    for (const CalendarOption& option : reader.calendars())
        listed |= option.name == QStringLiteral("Hourward") &&
                  option.account == QStringLiteral("Hourward");
    EXPECT_TRUE(listed);
    ASSERT_EQ(reader.events(kNow).size(), 1);

    // The next event goes to the same calendar.
    ASSERT_TRUE(awaited(reader.createEvent(testEvent())).ok());
    // The same event again makes a second file: names must not be derived from title and times
    // alone, or the first would be overwritten.
    EXPECT_EQ(QDir(own).entryList({"*.ics"}, QDir::Files).size(), 2);
}

TEST_F(CalendarFileReaderTest, AnUnusableOwnCalendarIsReported) {
    // A file where Hourward's folder would be.
    writeFile(m_home.dataHome() + QStringLiteral("/Hourward"), "blocker");
    // No calendar was added under the root, so the reader must fall back on its own folder, and no
    // folder can be made below a regular file. The failure comes back as an error value.
    CalendarFileReader reader(m_settings, m_clock);
    const auto created = awaited(reader.createEvent(testEvent()));
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error(), CalendarWriteError::noWritableCalendar);
}

// A sync tool adds events, replaces files by renaming over them, and adds calendars; each burst
// is reported. An editor rewrites a file in place, which changes no folder: the files themselves
// are watched, also after a rename replaced them.
TEST_F(CalendarFileReaderTest, ChangesToTheStoreAreReported) {
    addCalendar(QStringLiteral("work"), "Work");
    const QString single = folder(QStringLiteral("evo/calendar.ics"));
    writeFile(single, calendar({}));
    CalendarFileReader reader(m_settings, m_clock);
    // The spy must be in place before the first change. No question is put to the reader before
    // that, so watching has to begin when it is constructed.
    QSignalSpy changed(&reader, &CalendarReader::storeChanged);

    addEvent(QStringLiteral("work"), QStringLiteral("new.ics"), timed("n", "20250310T130000Z"));
    // The wait runs the event loop, without which no file notification would be delivered, and
    // gives up after five seconds.
    ASSERT_TRUE(changed.wait(5000));

    // A watch on a file can stay with the old inode when a rename puts a new file in its place.
    // Rewriting in place after each rename shows that the new file is watched, and the second
    // round that this works repeatedly.
    for (int round = 0; round < 2; ++round) {
        changed.clear();
        const QString temporary = single + QStringLiteral(".tmp");
        writeFile(temporary, calendar(timed("r", "20250310T130000Z")));
        ASSERT_EQ(::rename(QFile::encodeName(temporary), QFile::encodeName(single)), 0);
        ASSERT_TRUE(changed.wait(5000)) << "replaced, round " << round;

        changed.clear();
        writeFile(single, calendar(timed("r", "20250310T140000Z")));
        ASSERT_TRUE(changed.wait(5000)) << "rewritten, round " << round;
    }

    changed.clear();
    addCalendar(QStringLiteral("later"), "Later");
    ASSERT_TRUE(changed.wait(5000));
    // The three are "work", the single file in "evo", and "later", which was added while the
    // reader was running.
    EXPECT_EQ(reader.calendars().size(), 3);
}

} // namespace
