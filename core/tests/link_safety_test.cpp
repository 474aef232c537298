#include "core/meeting.h"

#include <gtest/gtest.h>

namespace {

TEST(SafeJoinURL, AcceptsOnlyWellFormedHostLinksOfTheMeetingSchemes) {
    struct Case {
        const char* link;
        bool accepted;
    };
    const Case cases[] = {
        {"https://zoom.us/j/85712345678?pwd=abc.1", true},
        {"https://zoom.us:8443/j/1", true},
        {"zoommtg://zoom.us/join?confno=85712345678&pwd=abc", true},
        {"msteams://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0", true},
        {"HTTPS://Zoom.US/j/1", true},
        {"https://example.org/any/host/passes", true},
        {"https://[2001:db8::1]/room", true},
        {"https://zoom.us/j/1#fragment", true},
        {"http://zoom.us/j/1", false},
        {"ftp://zoom.us/j/1", false},
        {"javascript://zoom.us/%0Aalert(1)", false},
        {"https://user@zoom.us/j/1", false},
        {"https://user:secret@zoom.us/j/1", false},
        {"https://@zoom.us/j/1", false},
        {"https://:secret@zoom.us/j/1", false},
        {"msteams:/l/meetup-join/19%3ameeting", false},
        {"https:///j/1", false},
        {"https://:443/j/1", false},
        {"zoom.us/j/1", false},
        {"", false},
        // Nothing is trimmed, completed or percent-encoded on the way.
        {" https://zoom.us/j/1", false},
        {"https://zoom.us/j/1 ", false},
        {"https://zoom.us/j/a b", false},
        {"https://zoom.us/j/caf\u00e9", false},
        {"https://zoom.us/j/%zz", false},
        {"https://zoom.us/j/50%", false},
        {"https://zoom.us/j/[1]", false},
        {"https://zoom.us/j/1#a#b", false},
        {"https://zoom.us/j/{1}", false},
        {"https://zoom.us/j/1|2", false},
        {"https://zoom.us/j/\"1\"", false},
        {"https://zo%6Fm.us/j/1", false},
        {"https://zoom.us:99999/j/1", false},
        {"https://-zoom.us/j/1", false},
    };
    for (const Case& c : cases) {
        const QString link = QString::fromUtf8(c.link);
        SCOPED_TRACE(c.link);
        const std::optional<QUrl> url = Meeting::safeJoinURL(link);
        ASSERT_EQ(url.has_value(), c.accepted);
        if (url) {
            EXPECT_EQ(*url, QUrl(link, QUrl::StrictMode));
        }
    }
    EXPECT_EQ(Meeting::safeJoinURL(std::nullopt), std::nullopt);
}

TEST(SafeJoinURL, KeepsTheLinkItDesignates) {
    const std::optional<QUrl> url = Meeting::safeJoinURL(
        QStringLiteral("https://us02web.zoom.us:443/j/857?pwd=aB%2Fc#success"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host(), QStringLiteral("us02web.zoom.us"));
    EXPECT_EQ(url->port(), 443);
    EXPECT_EQ(url->path(), QStringLiteral("/j/857"));
    EXPECT_EQ(url->query(QUrl::FullyEncoded), QStringLiteral("pwd=aB%2Fc"));
    EXPECT_EQ(url->fragment(), QStringLiteral("success"));
}

} // namespace
