/*
 * Checks when a hand-entered meeting may be saved: the name, the start and the link must all pass.
 * Most checks call the stateless rules directly with a given current time. The last test goes
 * through the form object, which holds the fields and the clock and must give a new answer when
 * the clock alone moves.
 */
#include "app/ui/dashboard/new_meeting_form.h"

#include <gtest/gtest.h>

namespace {

constexpr double now = 1'900'000'000;

// QString(n, c) can repeat only a single UTF-16 unit, and the pieces used here are longer than
// that.
QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(NewMeetingRulesTest, ValidChecksNameStartAndLink) {
    const QString combining = QString::fromUtf8("e\u0301");                // é as e + accent
    const QString coder = QString::fromUtf8("\U0001F469\u200D\U0001F4BB"); // one emoji sequence
    const QString zoom = QStringLiteral("https://zoom.us/j/");
    struct Case {
        const char* name;
        QString title;
        double start;
        QString link;
        bool valid;
    };
    // The name limit counts characters as a reader sees them. 1000 accented letters are 2000
    // UTF-16 units and 1000 emoji sequences are 5000, yet both pass. The start must lie strictly
    // after now. For the link, the prefix has 18 characters, so 1982 digits bring it to exactly
    // 2000, the longest accepted.
    const Case cases[] = {
        {"a plain name", "Standup", now + 60, "", true},
        {"spaces only", "   ", now + 60, "", false},
        {"line breaks only", "\n\t\n", now + 60, "", false},
        {"surrounding spaces", "  Standup  ", now + 60, "", true},
        {"1000 letters", QString(1000, 'x'), now + 60, "", true},
        {"1001 letters", QString(1001, 'x'), now + 60, "", false},
        {"1000 accented letters", repeated(combining, 1000), now + 60, "", true},
        {"1001 accented letters", repeated(combining, 1001), now + 60, "", false},
        {"1000 emoji", repeated(coder, 1000), now + 60, "", true},
        {"1001 emoji", repeated(coder, 1001), now + 60, "", false},
        {"start now", "Standup", now, "", false},
        {"start passed", "Standup", now - 1, "", false},
        {"a safe link", "Standup", now + 60, zoom + "1", true},
        {"a Teams app link", "Standup", now + 60, "msteams://teams.microsoft.com/l/x", true},
        {"plain http", "Standup", now + 60, "http://zoom.us/j/1", false},
        {"a user name", "Standup", now + 60, "https://me@zoom.us/j/1", false},
        {"2000-character link", "Standup", now + 60, zoom + QString(2000 - zoom.size(), '1'), true},
        {"2001-character link", "Standup", now + 60, zoom + QString(2001 - zoom.size(), '1'),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NewMeetingRules::valid(c.title, c.start, c.link, now), c.valid);
    }
}

TEST(NewMeetingRulesTest, OnlyATypedUnsafeLinkIsRejected) {
    EXPECT_FALSE(NewMeetingRules::linkRejected(""));
    EXPECT_FALSE(NewMeetingRules::linkRejected("https://zoom.us/j/1"));
    // A link without a scheme is rejected, and so is one with a leading space: the text is judged
    // as typed, without trimming. An empty field is not, because the link is optional.
    EXPECT_TRUE(NewMeetingRules::linkRejected("zoom.us/j/1"));
    EXPECT_TRUE(NewMeetingRules::linkRejected(" https://zoom.us/j/1"));
    // A long safe link is not "rejected": only the length check stops it.
    const QString longLink = "https://zoom.us/j/" + QString(3000, '1');
    EXPECT_FALSE(NewMeetingRules::linkRejected(longLink));
    EXPECT_FALSE(NewMeetingRules::valid("Standup", now + 60, longLink, now));
}

TEST(NewMeetingRulesTest, TheFormFollowsTheClock) {
    NewMeetingForm form;
    form.setNow(now);
    form.setTitle("Standup");
    form.setStart(now + 60);
    EXPECT_TRUE(form.valid());
    // The start is now 60 s in the past, so the form turns invalid although none of its fields
    // were edited.
    form.setNow(now + 120);
    EXPECT_FALSE(form.valid());
    EXPECT_EQ(form.duration(), 30);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(NewMeetingForm::durations(), (QList<int>{15, 30, 45, 60, 90, 120}));
}

} // namespace
