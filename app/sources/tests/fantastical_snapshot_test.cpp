/*
 * Checks how FantasticalSnapshot::fromJson turns JSON text into a snapshot and when it refuses to.
 * One complete document serves as the baseline: decode() serializes and parses it, the first test
 * compares the result field by field, and each broken case damages a fresh copy in one place and
 * expects nullopt. As the rest of the copy stays complete, a refusal points to that damage, which
 * holds only while the baseline itself decodes.
 */
#include "app/sources/fantastical_snapshot.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

const QString meetingID(64, QLatin1Char('a'));

// The baseline meeting has a whole-number start, a fractional end and a null joinURL, so one
// decode covers both number forms and the absent link. DecodesEveryField spells these values out
// again, so a change here needs the same change there.
QJsonObject meetingJson() {
    return {{"id", meetingID},         {"title", "Standup"}, {"start", 1700000000},
            {"end", 1700001800.5},     {"calendar", "Work"}, {"joinURL", QJsonValue::Null},
            {"source", "fantastical"}, {"cancelled", false}, {"allDay", false}};
}

// A snapshot as the reader program prints it.
QJsonObject snapshotJson() {
    return {{"events", QJsonArray{meetingJson()}},
            {"calendars",
             QJsonArray{QJsonObject{
                 {"id", "fantastical:work"}, {"name", "Work"}, {"account", "Fantastical"}}}},
            {"skipped", 2},
            {"checkedAt", 1700000000.25},
            {"cacheModifiedAt", 1699999999.75}};
}

// Goes through serialized bytes because fromJson takes raw text, so the parsing is tested along
// with the field checks.
std::optional<FantasticalSnapshot> decode(const QJsonObject& object) {
    return FantasticalSnapshot::fromJson(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

TEST(FantasticalSnapshotTest, DecodesEveryField) {
    const std::optional<FantasticalSnapshot> snapshot = decode(snapshotJson());
    // ASSERT ends the test here on nullopt; the lines below dereference the optional, which is
    // undefined when it is empty.
    ASSERT_TRUE(snapshot.has_value());
    const Meeting expected{meetingID,
                           QStringLiteral("Standup"),
                           1700000000,
                           1700001800.5,
                           QStringLiteral("Work"),
                           std::nullopt,
                           QStringLiteral("fantastical"),
                           false,
                           false};
    EXPECT_EQ(snapshot->events, QList<Meeting>{expected});
    const CalendarOption work{QStringLiteral("fantastical:work"), QStringLiteral("Work"),
                              QStringLiteral("Fantastical")};
    EXPECT_EQ(snapshot->calendars, QList<CalendarOption>{work});
    EXPECT_EQ(snapshot->skipped, 2);
    // Exact comparison works for these doubles: .25 and .75 are sums of powers of two, so they are
    // held without rounding.
    EXPECT_EQ(snapshot->checkedAt, 1700000000.25);
    EXPECT_EQ(snapshot->cacheModifiedAt, 1699999999.75);
}

TEST(FantasticalSnapshotTest, IgnoresUnknownKeys) {
    QJsonObject object = snapshotJson();
    object.insert("version", 3);
    EXPECT_TRUE(decode(object).has_value());
}

// One way to spoil the baseline. `damage` edits the object in place; `name` becomes part of the
// test's name, so it has to be unique in the list and made of letters, digits or underscores.
struct BrokenCase {
    const char* name;
    std::function<void(QJsonObject&)> damage;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the struct's raw bytes.
void PrintTo(const BrokenCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class FantasticalSnapshotBrokenTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(FantasticalSnapshotBrokenTest, WholeDocumentIsUnreadable) {
    QJsonObject object = snapshotJson();
    GetParam().damage(object);
    EXPECT_EQ(decode(object), std::nullopt);
}

// Keeps an intact meeting first and puts the changed one after it. With events = [good, bad], the
// expected nullopt shows that one bad entry refuses the whole document instead of being dropped
// while the good one is kept.
void withMeeting(QJsonObject& object, const std::function<void(QJsonObject&)>& change) {
    QJsonObject meeting = meetingJson();
    change(meeting);
    object["events"] = QJsonArray{meetingJson(), meeting};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FantasticalSnapshotBrokenTest,
    testing::Values(
        BrokenCase{"NoEvents",
                   [](QJsonObject& o) {
                       o.remove("events");
                   }},
        BrokenCase{"NoCalendars",
                   [](QJsonObject& o) {
                       o.remove("calendars");
                   }},
        BrokenCase{"NoSkipped",
                   [](QJsonObject& o) {
                       o.remove("skipped");
                   }},
        BrokenCase{"NoCheckedAt",
                   [](QJsonObject& o) {
                       o.remove("checkedAt");
                   }},
        BrokenCase{"NoCacheModifiedAt",
                   [](QJsonObject& o) {
                       o.remove("cacheModifiedAt");
                   }},
        BrokenCase{"EventsNotAList",
                   [](QJsonObject& o) {
                       o["events"] = meetingJson();
                   }},
        BrokenCase{"OneMeetingWithoutAllDay",
                   [](QJsonObject& o) {
                       withMeeting(o, [](QJsonObject& m) { m.remove("allDay"); });
                   }},
        BrokenCase{"OneMeetingWithTextStart",
                   [](QJsonObject& o) {
                       withMeeting(o, [](QJsonObject& m) { m["start"] = "1"; });
                   }},
        BrokenCase{
            "CalendarWithoutAccount",
            [](QJsonObject& o) {
                o["calendars"] = QJsonArray{QJsonObject{{"id", "fantastical:x"}, {"name", "X"}}};
            }},
        BrokenCase{"CalendarsNull",
                   [](QJsonObject& o) {
                       // The key is present but holds null, unlike NoCalendars, where it is
                       // missing; neither may pass for an empty list.
                       o["calendars"] = QJsonValue::Null;
                   }},
        BrokenCase{"SkippedFractional",
                   [](QJsonObject& o) {
                       // A JSON number, but no whole count: 1.5 has to be refused, not cut to 1.
                       o["skipped"] = 1.5;
                   }},
        BrokenCase{"SkippedText",
                   [](QJsonObject& o) {
                       o["skipped"] = "2";
                   }},
        BrokenCase{"SkippedBoolean",
                   [](QJsonObject& o) {
                       o["skipped"] = true;
                   }},
        BrokenCase{"CheckedAtText",
                   [](QJsonObject& o) {
                       o["checkedAt"] = "1700000000";
                   }},
        BrokenCase{"CheckedAtNull",
                   [](QJsonObject& o) {
                       o["checkedAt"] = QJsonValue::Null;
                   }},
        BrokenCase{"CacheModifiedAtBoolean",
                   [](QJsonObject& o) {
                       o["cacheModifiedAt"] = true;
                   }}),
    [](const testing::TestParamInfo<BrokenCase>& paramInfo) { return paramInfo.param.name; });

TEST(FantasticalSnapshotTest, RefusesDocumentsThatAreNoObject) {
    EXPECT_EQ(FantasticalSnapshot::fromJson(""), std::nullopt);
    EXPECT_EQ(FantasticalSnapshot::fromJson("not json"), std::nullopt);
    EXPECT_EQ(FantasticalSnapshot::fromJson("[]"), std::nullopt);
    // A complete snapshot followed by more text is not one document.
    const QByteArray whole = QJsonDocument(snapshotJson()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(FantasticalSnapshot::fromJson(whole + "{}"), std::nullopt);
}

} // namespace
