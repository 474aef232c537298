// Runs where no Secret Service can answer (see secrets.cmake for the environments).
#include "app/keyring/secrets.h"

#include <gtest/gtest.h>

namespace {

TEST(SecretsWithoutService, ReadsAreEmpty) {
    EXPECT_EQ(Secrets::get(QStringLiteral("pushover-token")), QString());
    EXPECT_EQ(Secrets::get(QStringLiteral("manual-meetings")), QString());
    // Unreadable, never "no such item": callers keep what they knew.
    EXPECT_EQ(Secrets::read(QStringLiteral("manual-meetings")).kind,
              SecretAnswer::Kind::unreadable);
}

TEST(SecretsWithoutService, WritesFailAndLeaveNothingBehind) {
    const auto written = Secrets::set(QStringLiteral("server-token"), QStringLiteral("abc"));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), SecretError::writeFailed);
    EXPECT_FALSE(Secrets::set(QStringLiteral("server-token"), QString()).ok());
    EXPECT_EQ(Secrets::get(QStringLiteral("server-token")), QString());
}

} // namespace
