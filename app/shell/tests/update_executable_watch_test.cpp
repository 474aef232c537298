/*
 * Checks when ExecutableWatch reports that a program file was replaced, using real files and real
 * time in a temporary folder. Each test builds the watch on a copied program, changes the folder
 * by rename, by writing or by permissions, and counts the signals. Waits for a signal are
 * generous, while waits for silence are a few settle times long, so that a surplus report has time
 * to show.
 */
#include "app/shell/executable_watch.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace std::chrono_literals;

class ExecutableWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // The program has to exist before a test constructs its watch; copying also carries over
        // the executable permission.
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), program()));
    }

    QString program() const { return m_folder.filePath(QStringLiteral("hourward")); }
    QString staged() const { return m_folder.filePath(QStringLiteral("hourward.dpkg-new")); }

    // Writes a new program beside the old one and renames it over, as package managers do.
    void replaceByRename(const QString& source, bool executable = true) {
        // QFile::copy refuses to overwrite, so a leftover staged file would make the copy fail.
        QFile::remove(staged());
        ASSERT_TRUE(QFile::copy(source, staged()));
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        ASSERT_TRUE(QFile::setPermissions(staged(), permissions));
        // The C call replaces an existing target in one step, whereas QFile::rename fails when the
        // target exists.
        ASSERT_EQ(::rename(QFile::encodeName(staged()).constData(),
                           QFile::encodeName(program()).constData()),
                  0);
    }

    QTemporaryDir m_folder;
};

TEST_F(ExecutableWatchTest, AProgramRenamedIntoPlaceIsReportedOnceEachTime) {
    ExecutableWatch watch(program(), 100ms);
    QSignalSpy replaced(&watch, &ExecutableWatch::replaced);

    replaceByRename(QStringLiteral("/bin/false"));
    ASSERT_TRUE(replaced.wait(5000));
    // Four settle times of 100 ms, enough for a second report of the same rename to arrive.
    QTest::qWait(400);
    EXPECT_EQ(replaced.count(), 1);

    // The watch carries on with the new file.
    replaceByRename(QStringLiteral("/bin/true"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return replaced.count() == 2; }, 5000));
}

TEST_F(ExecutableWatchTest, AProgramWrittenInPlaceIsReportedOnceItIsComplete) {
    // This test keeps the default settle time, which has to be longer than the 100 ms between
    // pieces for the zero counts below to hold.
    ExecutableWatch watch(program());
    QSignalSpy replaced(&watch, &ExecutableWatch::replaced);

    QFile file(program());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written in pieces closer together than the settle time: one report, after the last.
    for (int piece = 0; piece < 4; ++piece) {
        file.write(QByteArray(4096, char('a' + piece)));
        file.flush();
        QTest::qWait(100);
        EXPECT_EQ(replaced.count(), 0);
    }
    file.close();
    ASSERT_TRUE(replaced.wait(5000));
    QTest::qWait(500);
    EXPECT_EQ(replaced.count(), 1);
}

TEST_F(ExecutableWatchTest, OtherFilesAndNonExecutablesAreNotReported) {
    ExecutableWatch watch(program(), 100ms);
    QSignalSpy replaced(&watch, &ExecutableWatch::replaced);

    QFile neighbour(m_folder.filePath(QStringLiteral("README")));
    ASSERT_TRUE(neighbour.open(QIODevice::WriteOnly));
    neighbour.write("hello");
    neighbour.close();
    // The neighbour and the non-executable program share one wait of five settle times, so a
    // report for either breaks the zero count.
    replaceByRename(QStringLiteral("/bin/false"), false);
    QTest::qWait(500);
    EXPECT_EQ(replaced.count(), 0);

    // Once made executable, it counts.
    ASSERT_TRUE(
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(replaced.wait(5000));
}

} // namespace
