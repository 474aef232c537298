#include "app/platform/settings.h"
#include "app/sources/fantastical_read_reuse.h"
#include "app/sources/fantastical_reader.h"
#include "app/sources/tests/support/read_error.h"
#include "core/clock.h"
#include "testing/bounded_wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

// The reuse of the last read over a real cache folder, with a stand-in reader program that notes
// each run in a file, so a test sees whether the program ran again.

namespace {

using namespace std::chrono_literals;
using FantasticalReader::ReadResult;

const QByteArray snapshotText =
    R"({"events":[],"calendars":[{"id":"fantastical:work","name":"Work","account":"Fantastical"}],)"
    R"("skipped":0,"checkedAt":1700000000,"cacheModifiedAt":1699999999})";

// Public, so the table of changes below can act on the files, the clock and the settings.
class FantasticalReadReuseTest : public testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(cacheFolder()));
        write(path(QStringLiteral("snapshot.json")), snapshotText);
        write(database(), "the database");
        m_settings.setFantasticalFolderBookmark(cacheFolder().toUtf8());
        // Fails while a file "fail" exists.
        const QByteArray dir = m_dir.path().toUtf8();
        write(path(QStringLiteral("helper")),
              "#!/bin/sh\ncat > /dev/null\necho run >> '" + dir + "/runs'\n[ -e '" + dir +
                  "/fail' ] && exit 1\ncat '" + dir + "/snapshot.json'\n");
        ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("helper")),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString cacheFolder() const { return path(QStringLiteral("Database")); }
    QString database() const { return cacheFolder() + QStringLiteral("/Fantastical-8.fcdata"); }

    static void write(const QString& file, const QByteArray& content, bool append = false) {
        QFile out(file);
        ASSERT_TRUE(out.open(append ? QIODevice::Append : QIODevice::WriteOnly))
            << file.toStdString();
        ASSERT_EQ(out.write(content), content.size());
    }

    int runs() const {
        QFile file(path(QStringLiteral("runs")));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }

    ReadResult read(QStringList excluded = {}) {
        std::optional<ReadResult> result = awaitWithin(m_reuse.read(std::move(excluded)), 30s);
        EXPECT_TRUE(result.has_value());
        return result ? std::move(*result) : ReadResult(FantasticalReadFailure{});
    }

    QTemporaryDir m_dir;
    Settings m_settings{m_dir.filePath(QStringLiteral("settings.conf"))};
    ManualClock m_clock{1'700'000'000};
    QStringList m_excluded;
    FantasticalReadReuse m_reuse{m_settings, m_clock, [this](QStringList excluded) {
                                     return FantasticalReader::read(m_settings, std::move(excluded),
                                                                    path(QStringLiteral("helper")),
                                                                    15s);
                                 }};
};

struct Step {
    const char* name;
    std::function<void(FantasticalReadReuseTest&)> change;
    bool runsAgain;
};

class ReuseSteps : public FantasticalReadReuseTest, public testing::WithParamInterface<Step> {};

// One read, the step's change, a second read: whether the program ran for the second.
TEST_P(ReuseSteps, RunsTheReaderAgainOnlyWhenSomethingItReadChanged) {
    ASSERT_TRUE(read().ok());
    ASSERT_EQ(runs(), 1);
    GetParam().change(*this);
    const ReadResult again = read(m_excluded);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), *FantasticalSnapshot::fromJson(snapshotText));
    EXPECT_EQ(runs(), GetParam().runsAgain ? 2 : 1);
}

const Step steps[] = {
    {"Nothing", [](FantasticalReadReuseTest&) {}, false},
    {"AlmostAnHourLater", [](FantasticalReadReuseTest& t) { t.m_clock.advance(3599); }, false},
    {"AnHourLater", [](FantasticalReadReuseTest& t) { t.m_clock.advance(3600); }, true},
    // The clock went back: the last read's window starts after now.
    {"ClockWentBack", [](FantasticalReadReuseTest& t) { t.m_clock.advance(-5); }, true},
    {"DatabaseWritten",
     [](FantasticalReadReuseTest& t) { t.write(t.database(), " and more", true); }, true},
    {"DatabaseReplaced",
     [](FantasticalReadReuseTest& t) {
         t.write(t.database() + QStringLiteral(".new"), "the database");
         ASSERT_TRUE(QFile::remove(t.database()));
         ASSERT_TRUE(QFile::rename(t.database() + QStringLiteral(".new"), t.database()));
     },
     true},
    {"WriteAheadLogAppeared",
     [](FantasticalReadReuseTest& t) { t.write(t.database() + QStringLiteral("-wal"), "frames"); },
     true},
    {"JournalAppeared",
     [](FantasticalReadReuseTest& t) {
         t.write(t.database() + QStringLiteral("-journal"), "pages");
     },
     true},
    // SQLite's shared-memory index changes with every reader, ours included.
    {"SharedMemoryIndexWritten",
     [](FantasticalReadReuseTest& t) { t.write(t.database() + QStringLiteral("-shm"), "index"); },
     false},
    {"OtherExclusions",
     [](FantasticalReadReuseTest& t) { t.m_excluded = {QStringLiteral("fantastical:work")}; },
     true},
    {"OtherFolderGranted",
     [](FantasticalReadReuseTest& t) {
         const QString other = t.path(QStringLiteral("Other"));
         ASSERT_TRUE(QDir().mkpath(other));
         t.write(other + QStringLiteral("/Fantastical-8.fcdata"), "the database");
         t.m_settings.setFantasticalFolderBookmark(other.toUtf8());
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Changes, ReuseSteps, testing::ValuesIn(steps),
                         [](const testing::TestParamInfo<Step>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(FantasticalReadReuseTest, AChangedWriteAheadLogIsReadAgain) {
    write(database() + QStringLiteral("-wal"), "frames");
    ASSERT_TRUE(read().ok());
    ASSERT_TRUE(read().ok());
    EXPECT_EQ(runs(), 1);
    write(database() + QStringLiteral("-wal"), " more frames", true);
    ASSERT_TRUE(read().ok());
    EXPECT_EQ(runs(), 2);
}

// A failure is not kept, and does not keep the read before it either.
TEST_F(FantasticalReadReuseTest, AFailedReadIsNeverHandedOutAndRunsAgainNextTime) {
    write(path(QStringLiteral("fail")), "");
    EXPECT_FALSE(read().ok());
    EXPECT_FALSE(read().ok());
    EXPECT_EQ(runs(), 2);
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("fail"))));
    EXPECT_TRUE(read().ok());
    EXPECT_TRUE(read().ok());
    EXPECT_EQ(runs(), 3);
}

// Nothing to stamp: the missing cache is reported (without running the program) instead of the
// read kept before it went, every time, and once the file is back the program runs again.
TEST_F(FantasticalReadReuseTest, AMissingDatabaseIsAlwaysReadAgain) {
    EXPECT_TRUE(read().ok());
    ASSERT_TRUE(QFile::remove(database()));
    EXPECT_EQ(readError(read()), FantasticalReadError::databaseUnavailable);
    EXPECT_EQ(readError(read()), FantasticalReadError::databaseUnavailable);
    EXPECT_EQ(runs(), 1);
    write(database(), "the database");
    EXPECT_TRUE(read().ok());
    EXPECT_EQ(runs(), 2);
}

} // namespace
