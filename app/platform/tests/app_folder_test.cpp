/*
 * Checks the application folder and its atomic writes against the real file system. The fixture
 * points XDG_DATA_HOME into a temporary directory before AppFolder is called, and the tests then
 * compare paths, permission bits and file contents, including after writes that must fail.
 */
#include "app/platform/app_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Returns the permission bits together with setuid, setgid and sticky, so a comparison with 0700
// also rules those out. A failed stat gives 0, which matches none of the modes expected here.
mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Every test gets its own data home; nothing touches the user's.
class AppFolderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        // Neither "deep" nor "data" exists yet, so path() has to create the parents as well.
        m_dataHome = m_home.filePath(QStringLiteral("deep/data"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome));
    }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    QTemporaryDir m_home;
    QString m_dataHome;
};

TEST_F(AppFolderTest, CreatesAPrivateFolderWithItsParents) {
    const QString folder = AppFolder::path();
    EXPECT_EQ(folder, m_dataHome + QStringLiteral("/Hourward"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(AppFolder::ledgerPath(), folder + QStringLiteral("/acknowledgments.json"));
}

TEST_F(AppFolderTest, AnExistingFolderIsNarrowedToTheOwner) {
    for (const mode_t wide : {0755u, 0777u, 0710u}) {
        SCOPED_TRACE(wide);
        const QString folder = m_dataHome + QStringLiteral("/Hourward");
        ASSERT_TRUE(QDir().mkpath(folder));
        // An explicit chmod is needed because the mode mkpath gives depends on the umask. Each
        // round widens the folder that the previous round narrowed.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), wide), 0);
        EXPECT_EQ(AppFolder::path(), folder);
        EXPECT_EQ(modeOf(folder), 0700u);
    }
}

TEST_F(AppFolderTest, WritesWholeFilesReadableOnlyByTheOwner) {
    const QString ledger = AppFolder::ledgerPath();
    ASSERT_TRUE(AppFolder::writeAtomically(ledger, "{\"first\":1}").ok());
    EXPECT_EQ(modeOf(ledger), 0600u);

    // Someone widened the mode; the next write narrows it again and replaces the content whole.
    ASSERT_TRUE(QFile::setPermissions(ledger, QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(AppFolder::writeAtomically(ledger, "{}").ok());
    EXPECT_EQ(modeOf(ledger), 0600u);
    QFile in(ledger);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("{}"));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(AppFolder::path()).entryList(QDir::Files),
              QStringList{QStringLiteral("acknowledgments.json")});
}

TEST_F(AppFolderTest, AFailedWriteKeepsTheOldFile) {
    const QString ledger = AppFolder::ledgerPath();
    ASSERT_TRUE(AppFolder::writeAtomically(ledger, "old").ok());
    // Mode 0500: the folder can be read and entered, but no file can be created or replaced in it.
    ASSERT_TRUE(QFile::setPermissions(AppFolder::path(), QFile::ReadOwner | QFile::ExeOwner));
    // Root ignores permission bits, so the write would succeed and prove nothing.
    if (QFileInfo(AppFolder::path()).isWritable())
        GTEST_SKIP() << "running as a user who can write anywhere";
    const auto result = AppFolder::writeAtomically(ledger, "new");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), AppFolder::WriteError::failed);
    QFile in(ledger);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("old"));
    // Without write permission on the folder, QTemporaryDir could not delete the ledger during
    // cleanup.
    QFile::setPermissions(AppFolder::path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(AppFolderTest, AnUncreatableFolderFailsOnlyTheWrite) {
    // A file where the data folder should be: the folder cannot exist.
    QDir().mkpath(m_home.filePath(QStringLiteral("deep")));
    QFile blocker(m_dataHome);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The paths are still returned although the folder cannot be made; only the write reports the
    // failure.
    const QString ledger = AppFolder::ledgerPath();
    EXPECT_FALSE(QFileInfo(AppFolder::path()).isDir());
    EXPECT_FALSE(AppFolder::writeAtomically(ledger, "{}").ok());
}

} // namespace
