/*
 * Runs a table of titles, starts, lengths and links through the acceptance check, then tests the
 * link check by itself. No row departs from the plain first one in more than one input, so a
 * failure points at a single limit. The clock is a fixed argument, so the results do not depend on
 * the day of the run.
 */
#include "core/new_meeting_rule.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double now = 1'900'000'000;
// 1,209,600 seconds. A start exactly this far ahead is accepted; one second more is refused.
constexpr double fortnight = 14 * 86'400;

// QString's fill constructor repeats one UTF-16 unit, so a character made of several units has to
// be appended whole.
QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(NewMeetingRule, AcceptsATitleStartLengthAndLinkWithinTheLimits) {
    const QString combining = QString::fromUtf8("e\u0301");                // é as e + accent
    // Five UTF-16 units: two surrogate pairs and a joiner. 1000 of them are 5000 units and must
    // still pass, so the title limit cannot be a count of units.
    const QString coder = QString::fromUtf8("\U0001F469\u200D\U0001F4BB"); // one emoji sequence
    const QString zoom = QStringLiteral("https://zoom.us/j/");
    const QString x1000(1000, QLatin1Char('x'));
    struct Case {
        const char* name;
        QString title;
        double start;
        qint64 duration;
        QString link;
        bool accepted;
    };
    // The title with spaces around 1000 letters is 1003 characters long and passes only if it is
    // trimmed before counting. The zoom prefix has 18 characters, so fillers of 1982 and 1983
    // digits land on 2000 and 2001.
    const Case cases[] = {
        {"a plain title", "Standup", now + 60, 30, "", true},
        {"spaces only", "   ", now + 60, 30, "", false},
        {"line breaks only", "\n\t\n", now + 60, 30, "", false},
        {"surrounding spaces", "  Standup  ", now + 60, 30, "", true},
        {"1000 letters", x1000, now + 60, 30, "", true},
        {"1001 letters", x1000 + "x", now + 60, 30, "", false},
        {"1000 letters once trimmed", "  " + x1000 + "\n", now + 60, 30, "", true},
        {"1000 accented letters", repeated(combining, 1000), now + 60, 30, "", true},
        {"1001 accented letters", repeated(combining, 1001), now + 60, 30, "", false},
        {"1000 emoji", repeated(coder, 1000), now + 60, 30, "", true},
        {"1001 emoji", repeated(coder, 1001), now + 60, 30, "", false},
        {"starts now", "Standup", now, 30, "", false},
        {"started a second ago", "Standup", now - 1, 30, "", false},
        {"exactly 14 days ahead", "Standup", now + fortnight, 30, "", true},
        {"14 days and a second ahead", "Standup", now + fortnight + 1, 30, "", false},
        {"no length", "Standup", now + 60, 0, "", false},
        {"an end past all time", "Standup", now + 60, std::numeric_limits<qint64>::max(), "",
         false},
        {"a safe link", "Standup", now + 60, 30, zoom + "1", true},
        {"any safe host", "Standup", now + 60, 30, "https://example.org/x", true},
        {"a Teams app link", "Standup", now + 60, 30, "msteams://teams.microsoft.com/l/x", true},
        {"plain http", "Standup", now + 60, 30, "http://zoom.us/j/1", false},
        {"a user name", "Standup", now + 60, 30, "https://me@zoom.us/j/1", false},
        {"2000-character link", "Standup", now + 60, 30,
         zoom + QString(2000 - zoom.size(), QLatin1Char('1')), true},
        {"2001-character link", "Standup", now + 60, 30,
         zoom + QString(2001 - zoom.size(), QLatin1Char('1')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NewMeetingRule::accepts(c.title, c.start, c.duration, c.link, now), c.accepted);
    }
}

TEST(NewMeetingRule, OnlyATypedUnsafeLinkIsRejected) {
    EXPECT_FALSE(NewMeetingRule::linkRejected(""));
    EXPECT_FALSE(NewMeetingRule::linkRejected("https://zoom.us/j/1"));
    EXPECT_TRUE(NewMeetingRule::linkRejected("zoom.us/j/1"));
    // The leading space alone makes this link rejected: unlike a title, a link is not trimmed
    // first.
    EXPECT_TRUE(NewMeetingRule::linkRejected(" https://zoom.us/j/1"));
    // A long safe link is not "rejected": only the length check stops it.
    const QString longLink = "https://zoom.us/j/" + QString(3000, QLatin1Char('1'));
    EXPECT_FALSE(NewMeetingRule::linkRejected(longLink));
    EXPECT_FALSE(NewMeetingRule::accepts("Standup", now + 60, 30, longLink, now));
}

} // namespace
