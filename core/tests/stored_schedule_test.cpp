/*
 * Feeds raw bytes to the two decoders and compares the whole optional result. An empty object or
 * array is a valid value with nothing in it, while malformed input gives no value, and the tests
 * keep these two apart.
 */
#include "core/stored_schedule.h"

#include "test_meetings.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

TEST(StoredSchedule, ChoicesAreAnObjectOfBooleansOrNothing) {
    using Choices = QHash<QString, bool>;
    struct Case {
        const char* name;
        QByteArray json;
        std::optional<Choices> choices;
    };
    // One bad entry discards the whole object, the good entries included. The number 1 and the
    // text "true" are not converted to booleans.
    const Case cases[] = {
        {"on and off", R"({"a":true,"b":false})", Choices{{"a", true}, {"b", false}}},
        {"none", "{}", Choices{}},
        {"a number among them", R"({"a":true,"b":1})", std::nullopt},
        {"a text among them", R"({"a":"true"})", std::nullopt},
        {"an array", "[true]", std::nullopt},
        {"not JSON", "a=true", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StoredSchedule::choices(c.json), c.choices);
    }
}

TEST(StoredSchedule, ManualMeetingsAreAnArrayOfRecordsOrNothing) {
    const Meeting added = sampleMeeting(QStringLiteral("m"), 1'900'000'000, 1'900'001'800);
    // Encoded by Meeting itself, so the first row is a round trip that must return an equal
    // meeting.
    const QByteArray one = QJsonDocument(Meeting::toJsonArray({added})).toJson();
    QJsonArray broken = Meeting::toJsonArray({added});
    // The record before this one is valid, so the row fails if the decoder merely skips what it
    // cannot read.
    broken.append(QStringLiteral("not a meeting"));

    struct Case {
        const char* name;
        QByteArray json;
        std::optional<QList<Meeting>> meetings;
    };
    const Case cases[] = {
        {"one meeting", one, QList<Meeting>{added}},
        {"none", "[]", QList<Meeting>{}},
        {"one record that does not decode", QJsonDocument(broken).toJson(), std::nullopt},
        {"an object", R"({"m":{}})", std::nullopt},
        {"not JSON", "[", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StoredSchedule::manualMeetings(c.json), c.meetings);
    }
}

} // namespace
