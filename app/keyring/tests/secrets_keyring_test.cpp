// Runs inside scripts/with-keyring: a private session bus with its own unlocked GNOME Keyring.
#include "app/keyring/secrets.h"

#include "keyring_probe.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace {

class SecretsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(KeyringProbe::available()) << "run under scripts/with-keyring";
    }
};

TEST_F(SecretsTest, AnAccountNeverWrittenReadsEmpty) {
    EXPECT_EQ(Secrets::get(QStringLiteral("never-written")), QString());
}

TEST_F(SecretsTest, WritingTwiceReplacesTheOneItem) {
    ASSERT_TRUE(Secrets::set(QStringLiteral("server-token"), QStringLiteral("first")).ok());
    ASSERT_TRUE(Secrets::set(QStringLiteral("server-token"), QStringLiteral("second")).ok());
    EXPECT_EQ(Secrets::get(QStringLiteral("server-token")), QStringLiteral("second"));

    const auto items = KeyringProbe::items("server-token");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].data, QByteArray("second"));
    EXPECT_EQ(items[0].label, QByteArray("Hourward: server-token"));
}

TEST_F(SecretsTest, AccountsAreKeptApart) {
    ASSERT_TRUE(Secrets::set(QStringLiteral("pushover-user"), QStringLiteral("user-key")).ok());
    ASSERT_TRUE(Secrets::set(QStringLiteral("pushover-token"), QStringLiteral("app-token")).ok());
    EXPECT_EQ(Secrets::get(QStringLiteral("pushover-user")), QStringLiteral("user-key"));
    EXPECT_EQ(Secrets::get(QStringLiteral("pushover-token")), QStringLiteral("app-token"));
}

TEST_F(SecretsTest, TheEmptyTextLeavesAnItemWithEmptyData) {
    ASSERT_TRUE(Secrets::set(QStringLiteral("cleared"), QStringLiteral("something")).ok());
    ASSERT_TRUE(Secrets::set(QStringLiteral("cleared"), QString()).ok());
    EXPECT_EQ(Secrets::get(QStringLiteral("cleared")), QString());
    const auto items = KeyringProbe::items("cleared");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].data, QByteArray());

    ASSERT_TRUE(Secrets::set(QStringLiteral("empty-from-start"), QString()).ok());
    EXPECT_EQ(KeyringProbe::items("empty-from-start").size(), 1);
}

TEST_F(SecretsTest, NonAsciiTextIsStoredAsUtf8) {
    const QString text = QStringLiteral("Zoë’s “Plänung” 会議 🎉\nzweite Zeile");
    ASSERT_TRUE(Secrets::set(QStringLiteral("manual-meetings"), text).ok());
    EXPECT_EQ(Secrets::get(QStringLiteral("manual-meetings")), text);
    const auto items = KeyringProbe::items("manual-meetings");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].data, text.toUtf8());
}

TEST_F(SecretsTest, DataThatIsNotUtf8ReadsEmpty) {
    ASSERT_TRUE(KeyringProbe::storeRaw("binary", QByteArray("ok\xff\xfe", 4)));
    EXPECT_EQ(Secrets::get(QStringLiteral("binary")), QString());
}

// An item another program stored under the same service and account (secret-tool, a restored
// backup) is the item: it is read, and updated rather than duplicated.
TEST_F(SecretsTest, AnItemStoredByAnotherProgramIsReadAndUpdatedInPlace) {
    ASSERT_TRUE(KeyringProbe::storeRaw("restored-token", "from-elsewhere"));
    EXPECT_EQ(Secrets::get(QStringLiteral("restored-token")), QStringLiteral("from-elsewhere"));
    ASSERT_TRUE(Secrets::set(QStringLiteral("restored-token"), QStringLiteral("mine")).ok());
    const auto items = KeyringProbe::items("restored-token");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].data, QByteArray("mine"));
    EXPECT_EQ(items[0].label, QByteArray("stored elsewhere"));
}

TEST_F(SecretsTest, SecretToolFindsWhatWasStored) {
    ASSERT_TRUE(Secrets::set(QStringLiteral("server-token"), QStringLiteral("tool-visible")).ok());
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("service"),
                QStringLiteral("dev.hourward.Hourward"), QStringLiteral("account"),
                QStringLiteral("server-token")});
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_EQ(tool.readAllStandardOutput(), QByteArray("tool-visible"));
}

// Last: it locks the keyring for the rest of the process. The test session has no prompter, so
// the unlock a write asks for is refused; the write fails without adding a second item, and a read
// gives the empty text rather than a prompt.
TEST_F(SecretsTest, ALockedKeyringRefusesWritesAndReadsEmpty) {
    ASSERT_TRUE(Secrets::set(QStringLiteral("locked"), QStringLiteral("before")).ok());
    ASSERT_TRUE(KeyringProbe::lockAll());
    EXPECT_EQ(Secrets::get(QStringLiteral("locked")), QString());
    const auto written = Secrets::set(QStringLiteral("locked"), QStringLiteral("after"));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), SecretError::writeFailed);
    EXPECT_EQ(KeyringProbe::items("locked").size(), 1);
}

} // namespace
