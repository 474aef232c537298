#include "net/pushover/pushover_replies.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

TEST(ReplyRecords, PushoverRepliesReadIntegersAndAnOptionalReceipt) {
    EXPECT_EQ(PushResponse::decode(R"({"status":1,"request":"r"})").value(),
              (PushResponse{1, std::nullopt}));
    EXPECT_EQ(PushResponse::decode(R"({"status":1,"receipt":null})").value(),
              (PushResponse{1, std::nullopt}));
    EXPECT_EQ(PushResponse::decode(R"({"status":1,"receipt":"abc"})").value(),
              (PushResponse{1, QStringLiteral("abc")}));
    EXPECT_FALSE(PushResponse::decode(R"({"receipt":"abc"})"));
    EXPECT_FALSE(PushResponse::decode(R"({"status":1,"receipt":5})"));

    EXPECT_EQ(ReceiptResponse::decode(R"({"status":1,"acknowledged":1,"expired":0})").value(),
              (ReceiptResponse{1, 1, 0}));
    EXPECT_FALSE(ReceiptResponse::decode(R"({"status":1,"acknowledged":1})"));
    EXPECT_FALSE(ReceiptResponse::decode(R"({"status":1,"acknowledged":true,"expired":0})"));
}
