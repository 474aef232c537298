/*
 * Builds real cache files in a temporary folder, runs the reader program on them and checks the
 * decoded result. Each test writes a cache, points the reader at it through the folder grant or
 * through HOME, then waits for the read within a time limit. The successful reads share one
 * expectation: the "home" calendar is excluded, so only the "work" meeting may come back. The last
 * test feeds three kinds of bad cache and checks which error each becomes. HOME belongs to the
 * whole process, so the fixture saves it on construction and puts it back after each test.
 */
#include "agendafetch/tests/archive_writer.h"
#include "agendafetch/tests/cache_fixture.h"
#include "app/platform/settings.h"
#include "app/sources/fantastical_reader.h"
#include "app/sources/tests/support/read_error.h"
#include "testing/bounded_wait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

// The shipped reader program, run the way the application runs it, on cache files written here.

namespace {

using namespace std::chrono_literals;
using FantasticalReader::ReadResult;
namespace cache = agendafetch::testing;

// The program stops itself long before; its own time limit is 15 seconds.
constexpr auto testLimit = 30s;

double secondsNow() {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

class FantasticalAgendafetchTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QFileInfo(FantasticalReader::helperPath()).isExecutable())
            << "the reader program is built with this test: "
            << FantasticalReader::helperPath().toStdString();
        // Whole seconds keep the later sums exact in a double, so the meetings can be compared
        // with plain equality.
        m_start = std::floor(secondsNow()) + 3600;
    }

    void TearDown() override { qputenv("HOME", m_home); }

    // A cache with two calendars and one meeting in each, in `folder`.
    QString writeCache(const QString& folder) const {
        // EXPECT, because gtest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("Fantastical-8.fcdata"));
        // Local on purpose: the fixture is destroyed on return, before any caller starts a read.
        cache::CacheFixture database(path.toStdString());
        database.add_calendar("work", "Work");
        database.add_calendar("home", "Home");
        // The note ends in ")." right after the link, and the expected join link has neither
        // character, so this also covers trimming punctuation.
        database.add_item(cache::plain_item(
            cache::meeting_record("item-1", "Design review & planning", m_start, m_start + 1800,
                                  "Join at https://zoom.us/j/123456)."),
            "work"));
        // Lies wholly inside the first meeting's half hour (minutes 10 to 20), so its time gives
        // no reason to drop it; its calendar does.
        database.add_item(cache::plain_item(
            cache::meeting_record("item-2", "Dentist", m_start + 600, m_start + 1200, ""), "home"));
        return path;
    }

    std::optional<ReadResult> read() {
        return awaitWithin(
            FantasticalReader::read(m_settings, {QStringLiteral("fantastical:home")}), testLimit);
    }

    // What the cache written above holds, with the "home" calendar excluded.
    void expectTheWorkMeeting(const ReadResult& result, const QString& database) const {
        // A failed ASSERT leaves only this helper, not the calling test. It must come before
        // value(), which needs a successful result.
        ASSERT_TRUE(result.ok()) << (readError(result) ? message(*readError(result)).toStdString()
                                                       : "platform error");
        const FantasticalSnapshot& snapshot = result.value();
        const Meeting expected{*Meeting::identity(QStringLiteral("item-1"), m_start),
                               QStringLiteral("Design review & planning"),
                               m_start,
                               m_start + 1800,
                               QStringLiteral("Work"),
                               QStringLiteral("https://zoom.us/j/123456"),
                               QStringLiteral("fantastical"),
                               false,
                               false};
        EXPECT_EQ(snapshot.events, QList<Meeting>{expected});
        // Exclusion filters events, not calendars: "home" is still listed, and in the order
        // written.
        EXPECT_EQ(snapshot.calendars,
                  (QList<CalendarOption>{{QStringLiteral("fantastical:work"),
                                          QStringLiteral("Work"), QStringLiteral("Fantastical")},
                                         {QStringLiteral("fantastical:home"),
                                          QStringLiteral("Home"), QStringLiteral("Fantastical")}}));
        // The excluded meeting does not count as skipped.
        EXPECT_EQ(snapshot.skipped, 0);
        EXPECT_NEAR(snapshot.checkedAt, secondsNow(), 30);
        // File times are compared in milliseconds here, so the tolerance absorbs rounding of a
        // finer timestamp.
        EXPECT_NEAR(snapshot.cacheModifiedAt,
                    QFileInfo(database).lastModified().toMSecsSinceEpoch() / 1000.0, 0.002);
    }

    // Must stay declared before the settings, whose initializer takes a path from it.
    QTemporaryDir m_dir;
    Settings m_settings{m_dir.filePath(QStringLiteral("settings.conf"))};
    QByteArray m_home = qgetenv("HOME");
    double m_start = 0;
};

TEST_F(FantasticalAgendafetchTest, ReadsTheCacheInTheGrantedFolder) {
    const QString folder = m_dir.filePath(QStringLiteral("granted"));
    const QString database = writeCache(folder);
    m_settings.setFantasticalFolderBookmark(folder.toUtf8());

    const std::optional<ReadResult> result = read();
    ASSERT_TRUE(result.has_value());
    expectTheWorkMeeting(*result, database);
}

// Without a usable grant the program finds Fantastical's own folder under the HOME it was given.
TEST_F(FantasticalAgendafetchTest, WithoutAUsableGrantReadsFantasticalsFolderUnderHome) {
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString database =
        writeCache(home + QStringLiteral("/Library/Group Containers/"
                                         "85C27NK92C.com.flexibits.fantastical2.mac/Database"));
    qputenv("HOME", home.toUtf8());

    const std::optional<ReadResult> withoutGrant = read();
    ASSERT_TRUE(withoutGrant.has_value());
    expectTheWorkMeeting(*withoutGrant, database);

    // This folder is never created, so the grant names nothing and the read must fall back to the
    // cache under HOME.
    m_settings.setFantasticalFolderBookmark(m_dir.filePath(QStringLiteral("removed")).toUtf8());
    const std::optional<ReadResult> staleGrant = read();
    ASSERT_TRUE(staleGrant.has_value());
    expectTheWorkMeeting(*staleGrant, database);
}

TEST_F(FantasticalAgendafetchTest, ClassifiesTheProgramsFailures) {
    const QString empty = m_dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    // Unlike a removed folder, this one exists, so the grant stands; with no database file in it,
    // the reader answers without starting the program.
    m_settings.setFantasticalFolderBookmark(empty.toUtf8());
    std::optional<ReadResult> result = read();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(readError(*result), FantasticalReadError::databaseUnavailable);

    const QString garbage = m_dir.filePath(QStringLiteral("garbage"));
    ASSERT_TRUE(QDir().mkpath(garbage));
    QFile notADatabase(QDir(garbage).filePath(QStringLiteral("Fantastical-8.fcdata")));
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write(QByteArray(4096, 'x'));
    // The QFile object lives until the test ends, so without closing it the bytes could still sit
    // in its buffer when the program reads.
    notADatabase.close();
    m_settings.setFantasticalFolderBookmark(garbage.toUtf8());
    result = read();
    ASSERT_TRUE(result.has_value());
    // The file has the right name but is no database, which gives the general failure, not the
    // unsupported format expected below for a real database with an unusable record.
    EXPECT_EQ(readError(*result), FantasticalReadError::helperFailed);

    const QString unusable = m_dir.filePath(QStringLiteral("unusable"));
    ASSERT_TRUE(QDir().mkpath(unusable));
    // A calendar record without an identifier, which the program cannot use.
    cache::CacheFixture(
        QDir(unusable).filePath(QStringLiteral("Fantastical-8.fcdata")).toStdString())
        .add_calendar_data(cache::keyed_archive(cache::dict(
            {{"title", cache::text("Work")}, {"supportsEvents", agendafetch::Value(true)}})));
    m_settings.setFantasticalFolderBookmark(unusable.toUtf8());
    result = read();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(readError(*result), FantasticalReadError::unsupportedFormat);
}

} // namespace
