#include "agendafetch/links.h"
#include "agendafetch/url.h"

#include <gtest/gtest.h>

namespace agendafetch {
namespace {

TEST(AgendafetchUrl, SplitsTheComponents) {
    const std::optional<Url> url = parse_url("https://us02web.zoom.us:443/j/1?pwd=a%2Fb#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "us02web.zoom.us");
    EXPECT_EQ(url->port, "443");
    EXPECT_EQ(url->path, "/j/1");
    EXPECT_EQ(url->query, "pwd=a%2Fb");
    EXPECT_EQ(url->fragment, "frag");
    EXPECT_FALSE(url->userInfo);

    const std::optional<Url> literal = parse_url("https://[2001:db8::1]:8443/x");
    ASSERT_TRUE(literal);
    EXPECT_EQ(literal->host, "[2001:db8::1]");
    EXPECT_EQ(literal->port, "8443");

    const std::optional<Url> noAuthority = parse_url("msteams:/l/meetup-join/1");
    ASSERT_TRUE(noAuthority);
    EXPECT_FALSE(noAuthority->hasAuthority);
    EXPECT_TRUE(noAuthority->host.empty());
}

TEST(AgendafetchUrl, RefusesTextOutsideTheGrammar) {
    for (const char* text :
         {"", "zoom.us/j/1", "://x", "1http://x", "https://zo om.us/", "https://zoom.us/a b",
          "https://zoom.us/%zz", "https://zoom.us/%4", "https://zoom.us/\xc3\xa9",
          "https://zoom.us/[x]", "https://zoom.us:44a/", "https://[::1/",
          "https://[1:2:3:4:5:6:7:8:9]/", "https://[::1::2]/", "https://a@b@zoom.us/",
          "https://zoom.us/<x>", "https://zoom.us/\"", "https://zoom.us/x#a#b"}) {
        EXPECT_FALSE(parse_url(text)) << text;
    }
    for (const char* text :
         {"https://[::ffff:192.0.2.1]/", "https://[v1.x:y]/", "zoommtg://zoom.us/join?confno=1",
          "https://zoom.us", "https://zoom.us?x=/?", "HTTPS://ZOOM.US/J/1"}) {
        EXPECT_TRUE(parse_url(text)) << text;
    }
}

TEST(AgendafetchSafeLink, AcceptsOnlySafeSchemesWithAHostAndNoCredentials) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"https://zoom.us:8443/j/1", true},
        {"zoommtg://zoom.us/join?confno=123&pwd=x", true},
        {"HTTPS://Zoom.us/j/1", true},
        {"msteams://teams.microsoft.com/l/meetup-join/1", true},
        {"https://unlisted.example.com/x", true},
        {"http://zoom.us/j/1", false},
        {"ftp://zoom.us/j/1", false},
        {"javascript:alert(1)", false},
        {"https://user@zoom.us/j/1", false},
        {"https://user:secret@zoom.us/j/1", false},
        {"https://@zoom.us/j/1", false},
        {"msteams:/l/meetup-join/1", false},
        {"https:///path", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> link = safe_link(std::string(c.text));
        EXPECT_EQ(link.has_value(), c.accepted) << c.text;
        if (link) {
            EXPECT_EQ(*link, c.text);
        }
    }
    EXPECT_FALSE(safe_link(std::nullopt));
}

TEST(AgendafetchSafeLink, RefusesLinksLongerThanTwoThousandCharacters) {
    const std::string prefix = "https://zoom.us/j/";
    EXPECT_TRUE(safe_link(prefix + std::string(2000 - prefix.size(), 'a')));
    EXPECT_FALSE(safe_link(prefix + std::string(2001 - prefix.size(), 'a')));
}

TEST(AgendafetchMeetingLink, FindsTheFirstSafeLinkOnAMeetingHost) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> link;
    };
    const Case cases[] = {
        {"plain", "Join: https://us02web.zoom.us/j/123?pwd=abc now",
         "https://us02web.zoom.us/j/123?pwd=abc"},
        {"unlisted host first",
         "Doc https://docs.example.com/x then https://meet.google.com/abc-defg-hij",
         "https://meet.google.com/abc-defg-hij"},
        {"trailing punctuation", "(see https://teams.microsoft.com/l/meetup-join/1).",
         "https://teams.microsoft.com/l/meetup-join/1"},
        {"brackets and semicolons", "[https://whereby.com/room];", "https://whereby.com/room"},
        {"quotes end a link", "<a href=\"https://meet.jit.si/Room\">", "https://meet.jit.si/Room"},
        {"angle brackets", "<https://webex.com/meet/x>", "https://webex.com/meet/x"},
        {"subdomain", "https://acme.webex.com/acme/j.php?MTID=1",
         "https://acme.webex.com/acme/j.php?MTID=1"},
        {"personal teams", "https://teams.live.com/meet/9", "https://teams.live.com/meet/9"},
        {"look-alike host", "https://notzoom.us/j/1", std::nullopt},
        {"host only in the path", "https://example.com/zoom.us/j/1", std::nullopt},
        {"plain web", "http://zoom.us/j/1", std::nullopt},
        {"scheme case matters to the finder", "HTTPS://zoom.us/j/1", std::nullopt},
        {"user name passed over", "https://bob@zoom.us/j/1 https://zoom.us/j/2",
         "https://zoom.us/j/2"},
        {"non-breaking space ends a link", "https://zoom.us/j/1\xc2\xa0tomorrow",
         "https://zoom.us/j/1"},
        {"link inside a link", "https://example.com/r?u=https://zoom.us/j/1", std::nullopt},
        {"bare prefix", "https:// https://zoom.us/j/3", "https://zoom.us/j/3"},
        {"no link", "Room 4, second floor", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(meeting_link(c.text), c.link) << c.name;
    }
    const std::string longLink = "https://zoom.us/j/" + std::string(2000, '1');
    EXPECT_EQ(meeting_link(longLink + " https://zoom.us/j/9"), "https://zoom.us/j/9");
}

} // namespace
} // namespace agendafetch
