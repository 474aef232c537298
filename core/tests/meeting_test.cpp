#include "core/meeting.h"

#include "test_meetings.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Malformed text only records a failure and does not stop the test: the document is then null, and
// the caller receives an empty object. Anything that is not an array comes back as an object.
QJsonValue parse(const char* json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

TEST(MeetingIdentity, HashesUidAndWholeSecondsOfTheStart) {
    // Digests computed independently over the UTF-8 text "<uid>|<seconds>".
    struct Case {
        QString uid;
        double start;
        const char* digest;
    };
    // The pairs that share a digest show truncation toward zero. 1700000000.0 and 1700000000.9
    // both hash as 1700000000, while 1700000001.0 gives another digest. -0.5 must agree with 0.0,
    // which rules out rounding down, since that would make it -1. The accented uid fixes the
    // encoding as UTF-8, and the last two rows sit at the two ends of the signed 64-bit range.
    const Case cases[] = {
        {"ABC-123", 1700000000.0,
         "c49a0994cd559bbcb8dc872ff4759b22bef1f93b578d73118cce960bdfe1cda5"},
        {"ABC-123", 1700000000.9,
         "c49a0994cd559bbcb8dc872ff4759b22bef1f93b578d73118cce960bdfe1cda5"},
        {"ABC-123", 1700000001.0,
         "a159335ca6d1698deae50d9aaf0657d568aadeca624494fdbb1228d09fbc7d0f"},
        {"uid", -0.5, "761b5fbe4f16b62851dca26d59ebf99caf9c9c06cec284a81d1c0dd67ec63088"},
        {"uid", 0.0, "761b5fbe4f16b62851dca26d59ebf99caf9c9c06cec284a81d1c0dd67ec63088"},
        {"uid", -1.5, "44c611728f9d673df05f89df55a10e280deb6c1cc95e533612beba4aea957d9d"},
        {QString::fromUtf8("Réunion-42@example.com"), 1700000000.25,
         "23807b6c31c0c6e61c27b76942a07555dc5fa4028fa4ca1ffd5e5031524f0cfc"},
        {"uid", -9223372036854775808.0,
         "5fa86e17e60b720288c3dc8a7a37efce16cb2c88405e6bec92dc3f53f1646184"},
        // The largest double below 2^63.
        {"uid", 9223372036854774784.0,
         "b95cfba5eab294ffb48c4ed022d85ebf9fb5abb477a74442d69c764d01f1f472"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid.toStdString() + " " + std::to_string(c.start));
        EXPECT_EQ(Meeting::identity(c.uid, c.start), QString::fromLatin1(c.digest));
    }
}

TEST(MeetingIdentity, RefusesStartsWithoutWholeSeconds) {
    // 9223372036854775808.0 is 2^63, one more than the largest signed 64-bit integer, so it must
    // be refused although the double just below it is accepted above. Its negative is in range and
    // has a digest; -1e19 is the value that falls below.
    for (const double start : {nan, infinity, -infinity, 9223372036854775808.0, 1e19, -1e19}) {
        SCOPED_TRACE(start);
        EXPECT_EQ(Meeting::identity(QStringLiteral("uid"), start), std::nullopt);
    }
}

TEST(MeetingJson, RoundTripsEveryField) {
    Meeting meeting = sampleMeeting(QStringLiteral("id-1"), 1700000000.5, 1700001800.25);
    // The sample leaves these three fields untouched, so they are set here to make the round trip
    // carry a link and two true flags. The fractions .5 and .25 are exact in binary, so the
    // comparison does not hinge on decimal rounding.
    meeting.joinURL = QStringLiteral("https://zoom.us/j/1");
    meeting.cancelled = true;
    meeting.allDay = true;
    EXPECT_EQ(Meeting::fromJson(meeting.toJson()), meeting);

    // An absent link is left out of the object, not written as null. QJsonObject returns its keys
    // sorted, which is why the expected list is alphabetical.
    meeting.joinURL.reset();
    const QJsonObject encoded = meeting.toJson();
    EXPECT_FALSE(encoded.contains(QStringLiteral("joinURL")));
    EXPECT_EQ(encoded.keys(), (QStringList{"allDay", "calendar", "cancelled", "end", "id", "source",
                                           "start", "title"}));
    EXPECT_EQ(Meeting::fromJson(encoded), meeting);
}

TEST(MeetingJson, DecodesByTheTypeRules) {
    struct Case {
        const char* json;
        bool decodes;
        std::optional<QString> joinURL;
    };
    // A link may be missing or null, and both decode to no link, but a number in its place fails
    // the whole meeting. The other fields get no such leniency: a missing allDay, a null title, a
    // start given as "1" or a cancelled given as 0 is refused. Unknown keys such as "extra" are
    // ignored.
    const Case cases[] = {
        {R"({"id":"a","title":"t","start":1,"end":2,"calendar":"c","source":"mac",
             "cancelled":false,"allDay":false})",
         true, std::nullopt},
        {R"({"id":"a","title":"t","start":1,"end":2,"calendar":"c","source":"mac",
             "cancelled":false,"allDay":false,"joinURL":null})",
         true, std::nullopt},
        {R"({"id":"a","title":"t","start":1,"end":2,"calendar":"c","source":"mac",
             "cancelled":false,"allDay":false,"joinURL":"not even a link","extra":[1]})",
         true, QStringLiteral("not even a link")},
        // No checks beyond the types: end before start and a huge integer are taken as they are.
        {R"({"id":"a","title":"t","start":18446744073709551616,"end":-2.5e3,"calendar":"c",
             "source":"","cancelled":true,"allDay":true})",
         true, std::nullopt},
        {R"({"id":"a","title":"t","start":1,"end":2,"calendar":"c","source":"mac",
             "cancelled":false})",
         false, std::nullopt},
        {R"({"id":"a","title":"t","start":"1","end":2,"calendar":"c","source":"mac",
             "cancelled":false,"allDay":false})",
         false, std::nullopt},
        {R"({"id":1,"title":"t","start":1,"end":2,"calendar":"c","source":"mac",
             "cancelled":false,"allDay":false})",
         false, std::nullopt},
        {R"({"id":"a","title":"t","start":1,"end":2,"calendar":"c","source":"mac",
             "cancelled":0,"allDay":false})",
         false, std::nullopt},
        {R"({"id":"a","title":"t","start":1,"end":2,"calendar":"c","source":"mac",
             "cancelled":false,"allDay":false,"joinURL":42})",
         false, std::nullopt},
        {R"({"id":"a","title":null,"start":1,"end":2,"calendar":"c","source":"mac",
             "cancelled":false,"allDay":false})",
         false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<Meeting> meeting = Meeting::fromJson(parse(c.json));
        // A mismatch here ends the whole test, so later rows do not run. When both sides agree
        // that nothing was decoded, the check below guards the access to the link.
        ASSERT_EQ(meeting.has_value(), c.decodes);
        if (meeting) {
            EXPECT_EQ(meeting->joinURL, c.joinURL);
        }
    }
    // A string that happens to contain JSON text is still a string and is not parsed a second
    // time.
    EXPECT_EQ(Meeting::fromJson(QJsonValue(QStringLiteral("{}"))), std::nullopt);
}

TEST(MeetingJson, OneBadElementFailsTheWholeList) {
    const QList<Meeting> meetings{sampleMeeting(QStringLiteral("a"), 10, 20),
                                  sampleMeeting(QStringLiteral("b"), 30, 40)};
    QJsonArray array = Meeting::toJsonArray(meetings);
    EXPECT_EQ(Meeting::listFromJson(array), meetings);

    // The element is taken out as a copy, so removing the title changes the array only once the
    // copy is put back.
    QJsonObject broken = array.at(1).toObject();
    broken.remove(QStringLiteral("title"));
    array.replace(1, broken);
    EXPECT_EQ(Meeting::listFromJson(array), std::nullopt);
    // A value that is not an array is a failure, whereas an empty array is a valid list with no
    // meetings. Callers can tell the two apart.
    EXPECT_EQ(Meeting::listFromJson(QJsonObject()), std::nullopt);
    EXPECT_EQ(Meeting::listFromJson(QJsonArray()), QList<Meeting>());
}

TEST(MeetingEquality, ComparesEveryFieldAndTextCanonically) {
    const Meeting base = sampleMeeting(QStringLiteral("id"), 100, 200);
    // Each change touches one field of the base, so a field left out of the comparison shows up as
    // its own failing row. The start moves by only a millisecond, which rules out comparing whole
    // seconds. The empty link must differ from the base's absent one.
    const QList<std::function<void(Meeting&)>> changes{
        [](Meeting& m) { m.id = "other"; },      [](Meeting& m) { m.title = "Other"; },
        [](Meeting& m) { m.start = 100.001; },   [](Meeting& m) { m.end = 199; },
        [](Meeting& m) { m.calendar = "Home"; }, [](Meeting& m) { m.joinURL = QString(); },
        [](Meeting& m) { m.source = "mac"; },    [](Meeting& m) { m.cancelled = true; },
        [](Meeting& m) { m.allDay = true; },
    };
    for (qsizetype i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        Meeting changed = base;
        changes[i](changed);
        EXPECT_FALSE(changed == base);
    }

    // U+00E9 and "e" followed by U+0301 are the same text in different code units. QString's own
    // == compares code units and would call them different, so the titles have to be normalised
    // before they are compared.
    Meeting precomposed = base;
    precomposed.title = QString::fromUtf8("Caf\u00e9 planning");
    Meeting decomposed = base;
    decomposed.title = QString::fromUtf8("Cafe\u0301 planning");
    EXPECT_EQ(precomposed, decomposed);

    // NaN is unequal to itself, so a meeting with a NaN start does not even equal its own copy or
    // itself.
    Meeting nanStart = base;
    nanStart.start = nan;
    EXPECT_FALSE(nanStart == nanStart);
}

TEST(MeetingIdentical, TextsByCodeUnitAndTimesByBit) {
    Meeting base = sampleMeeting(QStringLiteral("id"), 0, 200);
    base.title = QString::fromUtf8("Caf\u00e9");
    struct Case {
        const char* change;
        std::function<void(Meeting&)> edit;
        bool identical;
    };
    const Case cases[] = {
        {"none", [](Meeting&) {}, true},
        {"a copy of the title's text",
         [](Meeting& m) { m.title = QString(m.title.constData(), m.title.size()); }, true},
        {"the title decomposed, equal by ==",
         [](Meeting& m) { m.title = QString::fromUtf8("Cafe\u0301"); }, false},
        {"the start a millisecond later", [](Meeting& m) { m.start = 0.001; }, false},
        {"the start negative zero, equal by ==", [](Meeting& m) { m.start = -0.0; }, false},
        {"an empty link for none", [](Meeting& m) { m.joinURL = QString(); }, false},
        {"the calendar", [](Meeting& m) { m.calendar = "Home"; }, false},
        {"the source", [](Meeting& m) { m.source = "mac"; }, false},
        {"cancelled", [](Meeting& m) { m.cancelled = true; }, false},
        {"all day", [](Meeting& m) { m.allDay = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Meeting edited = base;
        c.edit(edited);
        EXPECT_EQ(edited.identical(base), c.identical);
        EXPECT_EQ(Meeting::identical({base, edited}, {base, base}), c.identical);
    }
    Meeting nanStart = base;
    nanStart.start = nan;
    EXPECT_TRUE(nanStart.identical(nanStart));
    EXPECT_FALSE(Meeting::identical({base}, {base, base}));
}

TEST(MeetingEligibility, AllowsTwoMinutesOfGraceAfterTheStart) {
    const double now = 1700000000;
    struct Case {
        const char* name;
        double start;
        double end;
        bool cancelled;
        bool allDay;
        bool eligible;
    };
    // The grace period includes its edge: a start 120 seconds ago passes and one 120.001 seconds
    // ago does not. Doubles of this size are spaced well under a microsecond apart, so the
    // millisecond survives the subtraction. The end must lie strictly after the start. The NaN
    // rows need conditions that have to hold: a test that merely refused end <= start would let a
    // NaN end through.
    const Case cases[] = {
        {"upcoming", now + 600, now + 1200, false, false, true},
        {"started two minutes ago", now - 120, now + 600, false, false, true},
        {"started a millisecond earlier", now - 120.001, now + 600, false, false, false},
        {"ends when it starts", now + 60, now + 60, false, false, false},
        {"ends before it starts", now + 60, now + 30, false, false, false},
        {"cancelled", now + 60, now + 600, true, false, false},
        {"all-day", now + 60, now + 600, false, true, false},
        {"NaN start", nan, now + 600, false, false, false},
        {"NaN end", now + 60, nan, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Meeting meeting = sampleMeeting(QStringLiteral("id"), c.start, c.end);
        meeting.cancelled = c.cancelled;
        meeting.allDay = c.allDay;
        EXPECT_EQ(meeting.eligible(now), c.eligible);
    }
}

TEST(MeetingStartDate, IsTheSameInstantToTheMillisecond) {
    const Meeting meeting = sampleMeeting(QStringLiteral("id"), 1700000000.25, 1700000100);
    EXPECT_EQ(meeting.startDate().toMSecsSinceEpoch(), 1700000000250);
    // 1e300 is finite, but its milliseconds do not fit a 64-bit integer, so it must give an
    // invalid date just as NaN and infinity do.
    for (const double start : {nan, infinity, 1e300}) {
        SCOPED_TRACE(start);
        EXPECT_FALSE(sampleMeeting(QStringLiteral("id"), start, 0).startDate().isValid());
    }
}

} // namespace
