/*
 * Exercises Settings against real files in a temporary folder. Values take two routes into a file:
 * through the setters, after which the file is copied and reopened under another path, or through
 * writeFile(), which imitates editing by hand. The parameterised suite feeds in one unsuitable
 * line at a time and expects the key's default. The last test covers the default constructor, with
 * the user's config folder redirected first.
 */
#include "app/platform/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder that is
// deleted when the fixture goes.
class SettingsTest : public testing::Test {
protected:
    QString file() const { return m_dir.filePath(QStringLiteral("settings.conf")); }

    // Writes a settings file by hand, as a user or an older version might have left it.
    void writeFile(const QByteArray& text) const {
        // Opening with WriteOnly truncates, so a second call replaces the earlier content. The
        // file is flushed and closed when this function returns, before a Settings reads it.
        QFile out(file());
        // In a helper, a failed ASSERT leaves just the helper; the test body that called it
        // carries on.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // QSettings files keys that have no group under [General], which is where the plain key
        // names of Settings are looked up.
        out.write("[General]\n" + text);
    }

    QTemporaryDir m_dir;
};

TEST_F(SettingsTest, AbsentKeysReadAsTheirDefaults) {
    const Settings settings(file());
    EXPECT_EQ(settings.serverURL(), QString());
    EXPECT_FALSE(settings.uploadMacSnapshot());
    EXPECT_TRUE(settings.soundEnabled());
    // Seven days of 24 hours; the number is repeated here so that a change of the default shows up
    // as a failure.
    EXPECT_EQ(settings.upcomingHours(), 168);
    EXPECT_TRUE(settings.excludedCalendars().isEmpty());
    // nullopt, not an empty array: a caller can tell "never written" from "written as empty".
    EXPECT_EQ(settings.meetingChoices(), std::nullopt);
    EXPECT_TRUE(settings.pendingAcks().isEmpty());
    EXPECT_EQ(settings.manualMeetings(), std::nullopt);
    EXPECT_EQ(settings.fantasticalFolderBookmark(), std::nullopt);
    EXPECT_TRUE(settings.calendarRoots().isEmpty());
    EXPECT_TRUE(settings.calendarUserAddresses().isEmpty());
    EXPECT_EQ(settings.pushoverAPIHost(), QStringLiteral("api.pushover.net"));
    EXPECT_EQ(settings.fantasticalContainer(),
              QStringLiteral("85C27NK92C.com.flexibits.fantastical2.mac"));
}

// Values travel through the file: a second Settings in a fresh state must read what the first
// wrote, including the one-element lists and binary data the text format stores specially.
TEST_F(SettingsTest, WrittenValuesSurviveAReopen) {
    const QByteArray choices = R"({"a":true,"b":false})";
    // The length is given because the data contains a NUL: 19 bytes of path, the NUL and 4 bytes
    // of tail make 24. Without it the array would end after the path, and the test would not cover
    // embedded zeros.
    const QByteArray bookmark("/home/u/Fantastical\0tail", 24);
    {
        // The inner scope destroys the writer before the file is copied.
        Settings settings(file());
        // The comma has to be quoted in the file; left bare, it would turn the address into a
        // list, and serverURL() would read as empty.
        settings.setServerURL(QStringLiteral("https://example.org/hourward,v2"));
        settings.setUploadMacSnapshot(true);
        settings.setSoundEnabled(false);
        settings.setUpcomingHours(24);
        // One element comes back from the file as a plain string, which takes the QString branch
        // of textList().
        settings.setExcludedCalendars({QStringLiteral("fantastical:work")});
        settings.setMeetingChoices(choices);
        // The comma inside "id,2" must not split it: two ids go in, and two, not three, must come
        // out.
        settings.setPendingAcks({QStringLiteral("id1"), QStringLiteral("id,2")});
        settings.setFantasticalFolderBookmark(bookmark);
        // The tilde must come back as typed; Settings does not expand it.
        settings.setCalendarRoots({QStringLiteral("/srv/cal"), QStringLiteral("~/Calendars")});
        settings.setCalendarUserAddresses({QStringLiteral("me@example.org")});
        settings.setPushoverAPIHost(QStringLiteral("127.0.0.1:8443"));
    }
    // A copy of the file is a different path, so nothing comes from Qt's in-process cache.
    const QString copy = m_dir.filePath(QStringLiteral("copy.conf"));
    ASSERT_TRUE(QFile::copy(file(), copy));
    const Settings reopened(copy);
    EXPECT_EQ(reopened.serverURL(), QStringLiteral("https://example.org/hourward,v2"));
    EXPECT_TRUE(reopened.uploadMacSnapshot());
    EXPECT_FALSE(reopened.soundEnabled());
    EXPECT_EQ(reopened.upcomingHours(), 24);
    EXPECT_EQ(reopened.excludedCalendars(), QStringList{QStringLiteral("fantastical:work")});
    EXPECT_EQ(reopened.meetingChoices(), choices);
    EXPECT_EQ(reopened.pendingAcks(), (QStringList{QStringLiteral("id1"), QStringLiteral("id,2")}));
    EXPECT_EQ(reopened.fantasticalFolderBookmark(), bookmark);
    EXPECT_EQ(reopened.calendarRoots(),
              (QStringList{QStringLiteral("/srv/cal"), QStringLiteral("~/Calendars")}));
    EXPECT_EQ(reopened.calendarUserAddresses(), QStringList{QStringLiteral("me@example.org")});
    EXPECT_EQ(reopened.pushoverAPIHost(), QStringLiteral("127.0.0.1:8443"));
}

TEST_F(SettingsTest, EmptyListsAndTextStayEmpty) {
    {
        Settings settings(file());
        // An empty list must not come back as a list holding one empty string.
        settings.setExcludedCalendars({});
        // A bare space after the equals sign would be lost in parsing, so this also depends on
        // QSettings quoting it.
        settings.setServerURL(QStringLiteral(" "));
    }
    const QString copy = m_dir.filePath(QStringLiteral("copy.conf"));
    ASSERT_TRUE(QFile::copy(file(), copy));
    const Settings reopened(copy);
    EXPECT_TRUE(reopened.excludedCalendars().isEmpty());
    // A space is a configured (if useless) server: nothing is trimmed.
    EXPECT_EQ(reopened.serverURL(), QStringLiteral(" "));
}

// One unsuitable line for the settings file and the expectation it must meet. The name becomes
// part of the test's name, so it has to be unique and made of letters and digits.
struct GarbledCase {
    const char* name;
    QByteArray line;
    std::function<void(const Settings&)> check;
};

// GoogleTest finds this overload by argument type and prints the name in its messages; without it,
// a failure would show the struct's raw bytes.
void PrintTo(const GarbledCase& garbled, std::ostream* out) {
    *out << garbled.name;
}

// Joins the temporary folder and writeFile() of the fixture with GetParam().
class GarbledSettingsTest : public SettingsTest, public testing::WithParamInterface<GarbledCase> {};

TEST_P(GarbledSettingsTest, ReadsTheDefault) {
    writeFile(GetParam().line + "\n");
    // The temporary Settings lives until the end of the statement, so the reference passed to
    // check stays valid throughout the call.
    GetParam().check(Settings(file()));
}

// The cases fall into three kinds: a stored type that does not fit the key, text that does not
// parse, and values that parse but are not accepted, such as a lead of 7200.
INSTANTIATE_TEST_SUITE_P(
    WrongTypes, GarbledSettingsTest,
    testing::Values(GarbledCase{"SoundNotABool", "soundEnabled=maybe",
                                [](const Settings& s) {
                                    // The default here is true, so this would also pass with
                                    // QVariant's own conversion, which takes most words as true;
                                    // the next case tells the two apart.
                                    EXPECT_TRUE(s.soundEnabled());
                                }},
                    GarbledCase{"SoundANumber", "soundEnabled=0",
                                [](const Settings& s) {
                                    // QVariant would convert "0" to false. flag() accepts just the
                                    // two words, so the default stays.
                                    EXPECT_TRUE(s.soundEnabled());
                                }},
                    GarbledCase{"SoundBytes", "soundEnabled=@ByteArray(false)",
                                [](const Settings& s) {
                                    // The content is a valid word, but the stored type is a byte
                                    // array, and the type decides.
                                    EXPECT_TRUE(s.soundEnabled());
                                }},
                    GarbledCase{"UploadNotABool", "uploadMacSnapshot=yes please",
                                [](const Settings& s) {
                                    // With a default of false, this shows that an unknown word
                                    // does not count as true.
                                    EXPECT_FALSE(s.uploadMacSnapshot());
                                }},
                    GarbledCase{"HoursNotANumber", "upcomingHours=a week",
                                [](const Settings& s) {
                                    EXPECT_EQ(s.upcomingHours(), 168);
                                }},
                    GarbledCase{"HoursAList", "upcomingHours=24, 48",
                                [](const Settings& s) {
                                    // The bare comma makes this a list of two, and the first
                                    // number is not taken from it.
                                    EXPECT_EQ(s.upcomingHours(), 168);
                                }},
                    GarbledCase{"ServerURLAList", "serverURL=https://a, https://b",
                                [](const Settings& s) {
                                    EXPECT_EQ(s.serverURL(), QString());
                                }},
                    GarbledCase{"ServerURLBytes", "serverURL=@ByteArray(https://a)",
                                [](const Settings& s) {
                                    // A byte array is not converted to text, even though this one
                                    // holds a usable address.
                                    EXPECT_EQ(s.serverURL(), QString());
                                }},
                    GarbledCase{"ChoicesText", "meetingChoices={}",
                                [](const Settings& s) {
                                    // Valid JSON, but stored as a string; bytes() requires the
                                    // @ByteArray form.
                                    EXPECT_EQ(s.meetingChoices(), std::nullopt);
                                }},
                    GarbledCase{"ManualMeetingsText", "manualMeetings=[]",
                                [](const Settings& s) {
                                    EXPECT_EQ(s.manualMeetings(), std::nullopt);
                                }},
                    GarbledCase{"BookmarkList", "fantasticalFolderBookmark=a, b",
                                [](const Settings& s) {
                                    EXPECT_EQ(s.fantasticalFolderBookmark(), std::nullopt);
                                }},
                    GarbledCase{"ExcludedBytes", "excludedCalendars=@ByteArray(x)",
                                [](const Settings& s) {
                                    // textList() accepts a list or a single string; bytes give an
                                    // empty list, not one containing "x".
                                    EXPECT_TRUE(s.excludedCalendars().isEmpty());
                                }},
                    GarbledCase{"HoursTooLarge", "upcomingHours=99999999999",
                                [](const Settings& s) {
                                    // Beyond 2147483647, the largest 32-bit int, so toInt reports
                                    // failure and the default applies instead of a truncated
                                    // number.
                                    EXPECT_EQ(s.upcomingHours(), 168);
                                }},
                    GarbledCase{"LeadNotOffered", "alertLeadSeconds=7200",
                                [](const Settings& s) {
                                    // This one parses as an integer; it is AlertLead::orDefault
                                    // that turns it into 60.
                                    EXPECT_EQ(s.alertLeadSeconds(), 60);
                                }},
                    GarbledCase{"LeadNegative", "alertLeadSeconds=-60",
                                [](const Settings& s) {
                                    EXPECT_EQ(s.alertLeadSeconds(), 60);
                                }},
                    GarbledCase{"HeadsUpNotOffered", "headsUpMinutes=7",
                                [](const Settings& s) {
                                    // Between the accepted 5 and 10, to show that nothing is
                                    // rounded to a neighbour.
                                    EXPECT_EQ(s.headsUpMinutes(), 0);
                                }},
                    GarbledCase{"PausedUntilText", "pausedUntil=soon",
                                [](const Settings& s) {
                                    EXPECT_EQ(s.pausedUntil(), std::nullopt);
                                }},
                    GarbledCase{"PausedUntilInfinite", "pausedUntil=inf",
                                [](const Settings& s) {
                                    // Parsed successfully as infinity, so it gets past the
                                    // conversion and is stopped by the isfinite check.
                                    EXPECT_EQ(s.pausedUntil(), std::nullopt);
                                }},
                    GarbledCase{"PushoverHostEmpty", "pushoverAPIHost=",
                                [](const Settings& s) {
                                    // The key exists with empty text, so the fallback in text()
                                    // does not apply; the isEmpty() check in the getter supplies
                                    // the default.
                                    EXPECT_EQ(s.pushoverAPIHost(),
                                              QStringLiteral("api.pushover.net"));
                                }}),
    [](const testing::TestParamInfo<GarbledCase>& paramInfo) {
        // Replaces the numeric suffix of the test names, so a failure names its case, for example
        // SoundANumber.
        return std::string(paramInfo.param.name);
    });

// The alert's choices: with nothing stored, each is today's behaviour.
TEST_F(SettingsTest, AlertChoicesDefaultToTheStandingBehaviourAndSurviveAReopen) {
    {
        const Settings settings(file());
        EXPECT_EQ(settings.alertLeadSeconds(), 60);
        EXPECT_EQ(settings.headsUpMinutes(), 0);
        EXPECT_EQ(settings.alertSound(), QStringLiteral("message-new-instant"));
        EXPECT_EQ(settings.phoneQuietFrom(), QString());
        EXPECT_EQ(settings.phoneQuietUntil(), QString());
        EXPECT_EQ(settings.pausedUntil(), std::nullopt);
    }
    {
        Settings settings(file());
        settings.setAlertLeadSeconds(300);
        settings.setHeadsUpMinutes(10);
        settings.setAlertSound(QStringLiteral("bell"));
        settings.setPhoneQuietHours(QStringLiteral("22:00"), QStringLiteral("07:00"));
        // The half second shows that the value is kept as a double and not cut to whole seconds.
        settings.setPausedUntil(1700000000.5);
    }
    const QString copy = m_dir.filePath(QStringLiteral("copy.conf"));
    ASSERT_TRUE(QFile::copy(file(), copy));
    // Not const, unlike the other reopened objects, because the removals below go through it.
    Settings reopened(copy);
    EXPECT_EQ(reopened.alertLeadSeconds(), 300);
    EXPECT_EQ(reopened.headsUpMinutes(), 10);
    EXPECT_EQ(reopened.alertSound(), QStringLiteral("bell"));
    EXPECT_EQ(reopened.phoneQuietFrom(), QStringLiteral("22:00"));
    EXPECT_EQ(reopened.phoneQuietUntil(), QStringLiteral("07:00"));
    EXPECT_EQ(reopened.pausedUntil(), 1700000000.5);
    reopened.setPausedUntil(std::nullopt);
    reopened.removePhoneQuietHours();
    EXPECT_EQ(reopened.pausedUntil(), std::nullopt);
    EXPECT_EQ(reopened.phoneQuietFrom(), QString());
    // The other end of the quiet hours, read through a new object: both keys must be gone.
    EXPECT_EQ(Settings(copy).phoneQuietUntil(), QString());
}

// Text forms of the right type, as a person editing the file would write them, are accepted.
TEST_F(SettingsTest, HandWrittenValuesOfTheRightTypeAreRead) {
    // Covers the lenient side of the readers: upper-case FALSE, a number as text, a single word as
    // a list of one, and a list whose space after the comma is dropped.
    writeFile("soundEnabled=FALSE\nuploadMacSnapshot=true\nupcomingHours=12\n"
              "excludedCalendars=one\npendingAcks=a, b\n");
    const Settings settings(file());
    EXPECT_FALSE(settings.soundEnabled());
    EXPECT_TRUE(settings.uploadMacSnapshot());
    EXPECT_EQ(settings.upcomingHours(), 12);
    EXPECT_EQ(settings.excludedCalendars(), QStringList{QStringLiteral("one")});
    EXPECT_EQ(settings.pendingAcks(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(SettingsTest, RemovingManualMeetingsLeavesTheRestAlone) {
    // The @ByteArray form is needed here; a bare [] would already read as absent, and the removal
    // would prove nothing.
    writeFile("manualMeetings=@ByteArray([])\nserverURL=https://a\n");
    Settings settings(file());
    EXPECT_EQ(settings.manualMeetings(), QByteArray("[]"));
    settings.removeManualMeetings();
    EXPECT_EQ(settings.manualMeetings(), std::nullopt);
    // A second object confirms that the removal is not limited to the one that made it.
    EXPECT_EQ(Settings(file()).manualMeetings(), std::nullopt);
    EXPECT_EQ(settings.serverURL(), QStringLiteral("https://a"));
}

// The user's settings are the organisation's and application's file under the user's config
// folder; the test points that folder at a temporary one before anything reads it.
TEST_F(SettingsTest, UserSettingsLiveInHourwardsOwnFile) {
    // setPath() is static and applies to QSettings objects created afterwards, for the rest of the
    // process. The other tests pass an explicit file, so the redirection does not reach them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    Settings().setUpcomingHours(6);
    // The organisation gives the folder and the application the file name; both are "Hourward".
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("Hourward/Hourward.conf"))));
    EXPECT_EQ(Settings().upcomingHours(), 6);
}

} // namespace
