/*
 * Checks how a folder picked by the user becomes a stored grant and how that grant is read back. A
 * scripted chooser stands in for the dialog, so a test fixes the answer, runs the choose step and
 * then inspects the settings, either as raw bookmark bytes or as the resolved folder. The fixture
 * keeps the settings file and the candidate folders in one temporary directory per test, so no
 * grant carries over between tests. Cases about stale or malformed grants write the bookmark
 * directly instead of going through the chooser.
 */
#include "app/platform/settings.h"
#include "app/sources/fantastical_access.h"
#include "app/sources/source_texts.h"
#include "app/testing/scoped_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Answers the chooser in place of the user and remembers what it was asked.
class AnsweringChooser : public FolderChooser {
public:
    explicit AnsweringChooser(std::optional<QString> answer) : m_answer(std::move(answer)) {}

    std::optional<QString> chooseFolder(const Request& request) override {
        m_requests.append(request);
        return m_answer;
    }

    const QList<Request>& requests() const { return m_requests; }

private:
    // `nullopt` stands for a cancelled dialog; a present but empty string is a different answer
    // and is tested separately.
    std::optional<QString> m_answer;
    QList<Request> m_requests;
};

class FantasticalAccessTest : public testing::Test {
protected:
    // A folder as Fantastical leaves it: the cache database inside.
    QString cacheFolder(const QString& name) const {
        const QString folder = m_dir.filePath(name);
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions only compile in
        // functions returning void.
        EXPECT_TRUE(QDir().mkpath(folder));
        // Opening for writing creates the file with no content, and it closes on return. An empty
        // database is enough for the folder to be accepted.
        QFile database(QDir(folder).filePath(QStringLiteral("Fantastical-8.fcdata")));
        EXPECT_TRUE(database.open(QIODevice::WriteOnly));
        return folder;
    }

    // Must stay declared before `m_settings`, whose initializer asks it for a path; members are
    // constructed in declaration order.
    QTemporaryDir m_dir;
    Settings m_settings{m_dir.filePath(QStringLiteral("settings.conf"))};
};

TEST_F(FantasticalAccessTest, DefaultDirectoryIsFantasticalsDatabaseFolderInHome) {
    EXPECT_EQ(FantasticalAccess::defaultDirectory(m_settings),
              QDir::homePath() + QStringLiteral("/Library/Group Containers/"
                                                "85C27NK92C.com.flexibits.fantastical2.mac/"
                                                "Database"));
}

TEST_F(FantasticalAccessTest, ChoosingACacheFolderStoresItsPathAsTheGrant) {
    const QString folder = cacheFolder(QStringLiteral("Database"));
    AnsweringChooser chooser(folder);

    EXPECT_TRUE(FantasticalAccess::chooseFolder(chooser, m_settings));

    // Fatal, since `first()` below needs a non-empty list.
    ASSERT_EQ(chooser.requests().size(), 1);
    const FolderChooser::Request& request = chooser.requests().first();
    EXPECT_EQ(request.title, SourceTexts::chooseFolderTitle);
    EXPECT_EQ(request.message, SourceTexts::chooseFolderMessage);
    EXPECT_EQ(request.confirmText, SourceTexts::chooseFolderConfirm);
    EXPECT_EQ(request.startDirectory, FantasticalAccess::defaultDirectory(m_settings));
    // The grant is the plain path in UTF-8, so the same bytes resolve back to the same folder.
    EXPECT_EQ(m_settings.fantasticalFolderBookmark(), folder.toUtf8());
    EXPECT_EQ(FantasticalAccess::grantedFolder(m_settings), folder);
}

TEST_F(FantasticalAccessTest, ChoosingAgainReplacesTheGrant) {
    AnsweringChooser first(cacheFolder(QStringLiteral("first")));
    AnsweringChooser second(cacheFolder(QStringLiteral("second")));
    ASSERT_TRUE(FantasticalAccess::chooseFolder(first, m_settings));
    ASSERT_TRUE(FantasticalAccess::chooseFolder(second, m_settings));
    EXPECT_EQ(FantasticalAccess::grantedFolder(m_settings),
              m_dir.filePath(QStringLiteral("second")));
}

TEST_F(FantasticalAccessTest, RefusalsKeepTheEarlierGrant) {
    const QString earlier = cacheFolder(QStringLiteral("earlier"));
    m_settings.setFantasticalFolderBookmark(earlier.toUtf8());
    // This folder exists but has no database inside, which separates that refusal from the missing
    // folder's.
    const QString empty = m_dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));

    AnsweringChooser cancelled(std::nullopt);
    AnsweringChooser withoutDatabase(empty);
    AnsweringChooser missingFolder(m_dir.filePath(QStringLiteral("gone")));
    // An empty path is a case of its own, since QDir takes it to mean the current directory.
    AnsweringChooser nothingChosen(QString{});
    for (AnsweringChooser* chooser : {&cancelled, &withoutDatabase, &missingFolder, &nothingChosen})
        EXPECT_FALSE(FantasticalAccess::chooseFolder(*chooser, m_settings));

    // Compares the stored bytes, so a refusal that cleared or rewrote the grant would show.
    EXPECT_EQ(m_settings.fantasticalFolderBookmark(), earlier.toUtf8());
}

TEST_F(FantasticalAccessTest, CancellingWithoutAGrantStoresNothing) {
    AnsweringChooser cancelled(std::nullopt);
    EXPECT_FALSE(FantasticalAccess::chooseFolder(cancelled, m_settings));
    EXPECT_EQ(m_settings.fantasticalFolderBookmark(), std::nullopt);
}

// A grant resolves only to a folder that still exists; anything else reads as no grant, so the
// reader program falls back to its own default place.
TEST_F(FantasticalAccessTest, GrantsThatNoLongerResolveCountAsNone) {
    EXPECT_EQ(FantasticalAccess::grantedFolder(m_settings), std::nullopt);

    const QString folder = cacheFolder(QStringLiteral("removed"));
    m_settings.setFantasticalFolderBookmark(folder.toUtf8());
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(FantasticalAccess::grantedFolder(m_settings), std::nullopt);

    // The path exists but is a regular file, so existence alone must not make a grant resolve.
    const QString file = QDir(cacheFolder(QStringLiteral("file"))).filePath("Fantastical-8.fcdata");
    // In order: no bytes, a file instead of a folder, a path that is not absolute, and bytes that
    // are not valid UTF-8.
    for (const QByteArray& bookmark :
         {QByteArray(), file.toUtf8(), QByteArray("relative/folder"), QByteArray("\xff\xfe")}) {
        m_settings.setFantasticalFolderBookmark(bookmark);
        EXPECT_EQ(FantasticalAccess::grantedFolder(m_settings), std::nullopt) << bookmark.data();
    }
}

// Set up means a folder was chosen here once, whether or not it still exists, or Fantastical's own
// folder is at its default place; on a desktop without Fantastical neither holds.
TEST_F(FantasticalAccessTest, SetUpOnceChosenOrWhenFoundAtItsDefaultPlace) {
    // Keep this ahead of the default path lookup: that path starts at the home directory, and the
    // test creates and then recursively deletes it.
    const ScopedHome home(m_dir.filePath(QStringLiteral("home")));
    EXPECT_FALSE(FantasticalAccess::isSetUp(m_settings));

    const QString defaultFolder = FantasticalAccess::defaultDirectory(m_settings);
    ASSERT_TRUE(QDir().mkpath(defaultFolder));
    EXPECT_TRUE(FantasticalAccess::isSetUp(m_settings)) << "found at the default place";

    ASSERT_TRUE(QDir(defaultFolder).removeRecursively());
    // Rules out the default place, so the next result can come only from the stored grant.
    ASSERT_FALSE(FantasticalAccess::isSetUp(m_settings));
    // No folder was ever made at this path; a stored bookmark alone counts as set up, although it
    // would not resolve to a granted folder.
    m_settings.setFantasticalFolderBookmark(m_dir.filePath(QStringLiteral("gone")).toUtf8());
    EXPECT_TRUE(FantasticalAccess::isSetUp(m_settings)) << "chosen once, since removed";
}

} // namespace
