/*
 * Lays out calendar files and folders in a private home, scans them and compares the calendars
 * found by name, account, kind and number of files. Some scans take the default roots, others
 * roots named by the test, with links and overlapping roots to show that a calendar is counted
 * once. The last test follows the whole path: a folder answered by a chooser without a dialog, the
 * roots stored in the settings, and a scan of those roots. Files and links have to exist before
 * the scan that is to find them.
 */
#include "app/sources/calendar_discovery.h"

#include "app/platform/settings.h"
#include "app/sources/calendar_folder_choice.h"

#include "calendar_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace CalendarTesting;

// The parts of a calendar that do not depend on where the private home lies. The id is left out
// because it is a full path; tests that need it compare it separately.
struct Found {
    QString name;
    QString account;
    bool singleFile;
    qsizetype files;

    bool operator==(const Found&) const = default;
};

// gtest finds this by its name and argument type, and prints a failed comparison as readable text
// instead of raw bytes. It has to stay in the namespace of `Found`.
void PrintTo(const Found& found, std::ostream* out) {
    *out << found.name.toStdString() << " / " << found.account.toStdString()
         << (found.singleFile ? " (file, " : " (folder, ") << found.files << " files)";
}

// Keeps the order of the scan, so comparing two lists checks the order too.
QList<Found> summary(const CalendarDiscovery::Scan& scan) {
    QList<Found> found;
    for (const CalendarCollection& calendar : scan.calendars)
        found.append({calendar.name, calendar.account, calendar.singleFile, calendar.files.size()});
    return found;
}

class CalendarDiscoveryTest : public testing::Test {
protected:
    PrivateHome m_home;
};

// The standard places as Evolution and vdirsyncer lay them out, and Hourward's own folder.
TEST_F(CalendarDiscoveryTest, FindsTheCalendarsOfTheStandardPlaces) {
    const QString evolution = m_home.dataHome() + QStringLiteral("/evolution/calendar/");
    writeFile(evolution + QStringLiteral("system/calendar.ics"), calendar({}));
    writeFile(evolution + QStringLiteral("1f2e@host/calendar.ics"), calendar({}));
    QDir().mkpath(evolution + QStringLiteral("trash"));
    const QString sources = m_home.configHome() + QStringLiteral("/evolution/sources/");
    writeFile(sources + QStringLiteral("system-calendar.source"),
              "[Data Source]\nDisplayName=Personal\nEnabled=true\n");
    writeFile(sources + QStringLiteral("1f2e@host.source"), "[Data Source]\nDisplayName=Family\n");

    // A `displayname` file gives the name, without its line end, and makes even a folder with no
    // events a calendar, as with holidays. Without one the folder's own name serves, as with team.
    // The folder between root and calendar becomes the account, here google. The text file is not
    // counted and the hidden folder is skipped.
    const QString vdirs = m_home.path(QStringLiteral(".calendars/"));
    writeFile(vdirs + QStringLiteral("work/displayname"), "Work\n");
    // Written before a.ics, so the order of creation cannot pass for the name order checked below.
    writeFile(vdirs + QStringLiteral("work/b.ics"), calendar({}));
    writeFile(vdirs + QStringLiteral("work/a.ics"), calendar({}));
    writeFile(vdirs + QStringLiteral("work/notes.txt"), "not a calendar");
    writeFile(vdirs + QStringLiteral("google/team/x.ics"), calendar({}));
    writeFile(vdirs + QStringLiteral("google/holidays/displayname"), "Holidays");
    writeFile(vdirs + QStringLiteral(".hidden/h.ics"), calendar({}));
    writeFile(m_home.dataHome() + QStringLiteral("/Hourward/calendars/personal/displayname"),
              "Hourward\n");

    const auto scan = CalendarDiscovery::scan(CalendarDiscovery::defaultRoots());
    const QString evolutionAccount = QStringLiteral("Evolution");
    const QString vdirAccount = QStringLiteral("~/.calendars");
    EXPECT_EQ(summary(scan),
              (QList<Found>{{QStringLiteral("Family"), evolutionAccount, true, 1},
                            {QStringLiteral("Personal"), evolutionAccount, true, 1},
                            {QStringLiteral("Holidays"), QStringLiteral("google"), false, 0},
                            {QStringLiteral("team"), QStringLiteral("google"), false, 1},
                            {QStringLiteral("Work"), vdirAccount, false, 2},
                            {QStringLiteral("Hourward"), QStringLiteral("Hourward"), false, 0}}));
    // A folder calendar lists its event files in name order; only folders take new events.
    const CalendarCollection& work = scan.calendars[4];
    EXPECT_EQ(work.files, (QStringList{work.id + QStringLiteral("/a.ics"),
                                       work.id + QStringLiteral("/b.ics")}));
    EXPECT_TRUE(work.writable);
    EXPECT_FALSE(scan.calendars[0].writable);
    // For a calendar in a single file, the id is the path of that file.
    EXPECT_EQ(scan.calendars[0].files, QStringList{scan.calendars[0].id});
    EXPECT_TRUE(scan.folders.contains(QFileInfo(vdirs).canonicalFilePath()));
    EXPECT_TRUE(scan.folders.contains(work.id));
}

TEST_F(CalendarDiscoveryTest, ConfiguredRootsMayBeFilesOrCalendarFolders) {
    writeFile(m_home.path(QStringLiteral("exports/team.ics")), calendar({}));
    writeFile(m_home.path(QStringLiteral("vdir/one.ics")), calendar({}));
    // One root is a calendar file and one a folder that holds events directly, so it is itself the
    // calendar. The account is the root as written, with its ~. The missing root adds nothing and
    // does not stop the scan.
    const auto scan =
        CalendarDiscovery::scan({QStringLiteral("~/exports/team.ics"), QStringLiteral("~/vdir"),
                                 m_home.path(QStringLiteral("missing"))});
    EXPECT_EQ(summary(scan),
              (QList<Found>{{QStringLiteral("team"), QStringLiteral("~/exports/team.ics"), true, 1},
                            {QStringLiteral("vdir"), QStringLiteral("~/vdir"), false, 1}}));
}

// Ids are canonical paths: the same calendar reached twice, or through a link, is one calendar
// with one id from run to run.
TEST_F(CalendarDiscoveryTest, ACalendarReachedTwiceIsFoundOnce) {
    writeFile(m_home.path(QStringLiteral("cal/work/a.ics")), calendar({}));
    ASSERT_TRUE(
        QFile::link(m_home.path(QStringLiteral("cal")), m_home.path(QStringLiteral("link"))));
    // Three ways to one folder: through its parent, through a link to the parent, and directly.
    const auto scan = CalendarDiscovery::scan({m_home.path(QStringLiteral("cal")),
                                               m_home.path(QStringLiteral("link")),
                                               m_home.path(QStringLiteral("cal/work"))});
    ASSERT_EQ(scan.calendars.size(), 1);
    EXPECT_EQ(scan.calendars[0].id,
              QFileInfo(m_home.path(QStringLiteral("cal/work"))).canonicalFilePath());
    // Through the link alone the id is the same, so it does not depend on which root led to the
    // calendar.
    EXPECT_EQ(CalendarDiscovery::scan({m_home.path(QStringLiteral("link"))}).calendars[0].id,
              scan.calendars[0].id);
}

// vdirsyncer's and khal's usual folders are read without any setting, each calendar once even
// where two of the places are one folder.
TEST_F(CalendarDiscoveryTest, ReadsTheFoldersOfVdirsyncerAndKhal) {
    writeFile(m_home.dataHome() + QStringLiteral("/calendars/work/displayname"), "Work\n");
    writeFile(m_home.dataHome() + QStringLiteral("/calendars/work/a.ics"), calendar({}));
    writeFile(m_home.dataHome() + QStringLiteral("/khal/calendars/home/b.ics"), calendar({}));
    // Makes ~/.calendars and ~/.local/share/calendars one folder. Work is then expected once,
    // under the account of the second path.
    ASSERT_TRUE(QFile::link(m_home.dataHome() + QStringLiteral("/calendars"),
                            m_home.path(QStringLiteral(".calendars"))));
    const auto scan = CalendarDiscovery::scan(CalendarDiscovery::defaultRoots());
    EXPECT_EQ(summary(scan),
              (QList<Found>{
                  {QStringLiteral("Work"), QStringLiteral("~/.local/share/calendars"), false, 1},
                  {QStringLiteral("home"), QStringLiteral("calendars"), false, 1}}));
}

// Answers without a dialog. `answer` starts out absent, which means that the user cancelled, and
// `asked` keeps the last request for the test to look at.
class AnsweringChooser final : public FolderChooser {
public:
    std::optional<QString> answer;
    Request asked;
    std::optional<QString> chooseFolder(const Request& request) override {
        asked = request;
        return answer;
    }
};

// A folder the user adds joins the standard places instead of replacing them; cancelling, or
// adding a folder already read, stores nothing.
TEST_F(CalendarDiscoveryTest, AnAddedFolderIsReadBesideTheStandardPlaces) {
    Settings settings(m_home.path(QStringLiteral("settings.conf")));
    AnsweringChooser chooser;
    // No answer is set yet, so this is the cancelled case: the result is false and the stored
    // roots stay empty.
    EXPECT_FALSE(CalendarFolderChoice::addFolder(chooser, settings));
    EXPECT_TRUE(chooser.asked.desktopDialog);
    EXPECT_TRUE(settings.calendarRoots().isEmpty());

    writeFile(m_home.path(QStringLiteral("Sync/team/x.ics")), calendar({}));
    chooser.answer = m_home.path(QStringLiteral("Sync"));
    ASSERT_TRUE(CalendarFolderChoice::addFolder(chooser, settings));
    // The stored list was empty, so the standard places are written out along with the new folder;
    // the new folder alone would replace them. The chooser's absolute path is stored in its short
    // form, ~/Sync.
    EXPECT_EQ(settings.calendarRoots(),
              CalendarDiscovery::defaultRoots() + QStringList{QStringLiteral("~/Sync")});
    // The same answer again: the absolute path has to be recognised as the stored ~/Sync, or the
    // list would grow.
    EXPECT_FALSE(CalendarFolderChoice::addFolder(chooser, settings));
    EXPECT_EQ(settings.calendarRoots().size(), CalendarDiscovery::defaultRoots().size() + 1);

    // The standard places hold nothing in this home, so the one calendar found comes from the
    // added folder.
    const auto scan = CalendarDiscovery::scan(settings.calendarRoots());
    ASSERT_EQ(scan.calendars.size(), 1);
    EXPECT_EQ(scan.calendars[0].name, QStringLiteral("team"));
}

} // namespace
