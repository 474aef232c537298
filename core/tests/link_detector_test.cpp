#include "core/link_detector.h"
#include "core/meeting.h"

#include <gtest/gtest.h>

namespace {

QStringList detectedUrls(const QString& text) {
    QStringList urls;
    for (const DetectedLink& link : LinkDetector::all(text)) {
        urls.append(link.url);
    }
    return urls;
}

TEST(LinkDetector, FindsLinksTheWayPeopleWriteThem) {
    struct Case {
        const char* text;
        QStringList urls;
    };
    const Case cases[] = {
        {"", {}},
        {"no links here, just words. And e.g. v1.2 or 10.30am", {}},
        {"Join: https://zoom.us/j/1.", {"https://zoom.us/j/1"}},
        {"Links: https://a.example/x, https://b.example/y; done!",
         {"https://a.example/x", "https://b.example/y"}},
        {"Really?! https://zoom.us/j/1?! Yes", {"https://zoom.us/j/1"}},
        {"(see https://zoom.us/j/1)", {"https://zoom.us/j/1"}},
        {"(see https://zoom.us/j/1).", {"https://zoom.us/j/1"}},
        {"https://en.wikipedia.org/wiki/Foo_(bar) and more",
         {"https://en.wikipedia.org/wiki/Foo_(bar)"}},
        {"(https://en.wikipedia.org/wiki/Foo_(bar))", {"https://en.wikipedia.org/wiki/Foo_(bar)"}},
        {"[Join the call](https://meet.google.com/abc-defg-hij)",
         {"https://meet.google.com/abc-defg-hij"}},
        {"[https://zoom.us/j/1](https://zoom.us/j/2)",
         {"https://zoom.us/j/1", "https://zoom.us/j/2"}},
        {"Click here<https://teams.microsoft.com/l/meetup-join/19%3a>",
         {"https://teams.microsoft.com/l/meetup-join/19%3a"}},
        {"href=\"https://zoom.us/j/1\" target", {"https://zoom.us/j/1"}},
        {"'https://zoom.us/j/1'", {"https://zoom.us/j/1"}},
        {"\u201chttps://zoom.us/j/1\u201d", {"https://zoom.us/j/1"}},
        {"**https://zoom.us/j/1**", {"https://zoom.us/j/1"}},
        {"`https://zoom.us/j/1`", {"https://zoom.us/j/1"}},
        {"https://zoom.us/j/1\u2026 later", {"https://zoom.us/j/1"}},
        {"https://zoom.us/j/1\u3002", {"https://zoom.us/j/1"}},
        {"https://zoom.us/j/1\u00a0next", {"https://zoom.us/j/1"}},
        {"https://whereby.com/caf\u00e9-room!", {"https://whereby.com/caf%C3%A9-room"}},
        {"zoommtg://zoom.us/join?confno=1&pwd=x", {"zoommtg://zoom.us/join?confno=1&pwd=x"}},
        {"Open:msteams://teams.microsoft.com/l/x", {"msteams://teams.microsoft.com/l/x"}},
        {"HTTPS://Zoom.US/j/1", {"HTTPS://Zoom.US/j/1"}},
        {"https://zoom.us/j/1,https://zoom.us/j/2", {"https://zoom.us/j/1,https://zoom.us/j/2"}},
        {"https:// nothing after the scheme", {}},
        {"https://... and https://zoom.us/j/1", {"https://zoom.us/j/1"}},
        // Bare host names are completed with the plain-web scheme.
        {"Meet at meet.google.com/abc-defg-hij today", {"http://meet.google.com/abc-defg-hij"}},
        {"www.example.com:8080/path?q=1.", {"http://www.example.com:8080/path?q=1"}},
        {"See zoom.us: it works", {"http://zoom.us"}},
        {"(zoom.us/j/1)", {"http://zoom.us/j/1"}},
        {"\U0001F4F9zoom.us", {"http://zoom.us"}},
        // Not hosts: e-mail addresses, paths, words with other characters.
        {"mail alice.smith@zoom.us or /srv/files/zoom.us", {}},
        {"snake_case.name and caf\u00e9.com and \U0001D400zoom.us", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(detectedUrls(QString::fromUtf8(c.text)), c.urls);
    }
}

TEST(LinkDetector, ReportsWhereEachLinkStands) {
    const QString text = QStringLiteral("a <https://x.example/p>, b zoom.us.");
    const QList<DetectedLink> links = LinkDetector::all(text);
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(text.sliced(links[0].position, links[0].length),
              QStringLiteral("https://x.example/p"));
    EXPECT_EQ(text.sliced(links[1].position, links[1].length), QStringLiteral("zoom.us"));
}

TEST(FindJoinURL, PicksTheFirstSafeLinkToAnAllowedHost) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<QString> link;
    };
    const Case cases[] = {
        {"zoom invitation",
         "Alice is inviting you to a scheduled Zoom meeting.\n\nJoin Zoom Meeting\n"
         "https://us02web.zoom.us/j/85712345678?pwd=aBcDeFgHiJkLmNoPqRsTuVwXyZ.1\n\n"
         "Meeting ID: 857 1234 5678\nPasscode: 123456\n---\nOne tap mobile\n"
         "+16465588656,,85712345678#,,,,*123456# US (New York)\n",
         QStringLiteral("https://us02web.zoom.us/j/85712345678?pwd=aBcDeFgHiJkLmNoPqRsTuVwXyZ.1")},
        {"teams invitation",
         "________________________________________________________________________________\n"
         "Microsoft Teams meeting\nJoin on your computer, mobile app or room device\n"
         "Click here to join the meeting<https://teams.microsoft.com/l/meetup-join/"
         "19%3ameeting_NjM4YTk1%40thread.v2/0?context=%7b%22Tid%22%3a%2272f9%22%7d>\n"
         "Meeting ID: 123 456 789 012\nPasscode: abc123\n"
         "Learn More<https://aka.ms/JoinTeamsMeeting> | Meeting options<https://"
         "teams.microsoft.com/meetingOptions/?organizerId=1>\n",
         QStringLiteral("https://teams.microsoft.com/l/meetup-join/19%3ameeting_NjM4YTk1%40thread."
                        "v2/0?context=%7b%22Tid%22%3a%2272f9%22%7d")},
        {"google meet description with a bare link first",
         "Join with Google Meet\nmeet.google.com/abc-defg-hij\nJoin by phone\n"
         "(US) +1 470-555-0101 PIN: 123456789#\n"
         "More phone numbers: https://tel.meet/abc-defg-hij?pin=123456789\n"
         "Or open https://meet.google.com/abc-defg-hij?authuser=0.\n",
         QStringLiteral("https://meet.google.com/abc-defg-hij?authuser=0")},
        {"google meet with only a bare link", "meet.google.com/abc-defg-hij", std::nullopt},
        {"unlisted host first, allowed subdomain second",
         "Agenda: https://docs.example.com/agenda then https://company.zoom.us/j/9",
         QStringLiteral("https://company.zoom.us/j/9")},
        {"the first qualifying link wins",
         "https://meet.jit.si/Standup or https://whereby.com/standup",
         QStringLiteral("https://meet.jit.si/Standup")},
        {"a host that only ends with the same letters", "https://notzoom.us/j/1", std::nullopt},
        {"an allowed host only in the path", "https://evil.example/zoom.us/j/1", std::nullopt},
        {"an allowed host only in the query", "https://evil.example/?next=https://zoom.us/j/1",
         std::nullopt},
        {"an allowed host as the start of another host", "https://zoom.us.evil.example/j/1",
         std::nullopt},
        {"plain web link to an allowed host", "http://zoom.us/j/1", std::nullopt},
        {"user name before an allowed host", "https://zoom.us@evil.example/j/1", std::nullopt},
        {"user name at an allowed host", "https://someone@zoom.us/j/1", std::nullopt},
        {"scheme in capitals kept as written", "Join HTTPS://Zoom.US/j/1 now",
         QStringLiteral("HTTPS://Zoom.US/j/1")},
        {"native client link", "zoommtg://zoom.us/join?confno=1&pwd=x",
         QStringLiteral("zoommtg://zoom.us/join?confno=1&pwd=x")},
        {"teams personal", "<https://teams.live.com/meet/9412345>",
         QStringLiteral("https://teams.live.com/meet/9412345")},
        {"webex in markdown", "[Webex](https://acme.webex.com/meet/pr123)",
         QStringLiteral("https://acme.webex.com/meet/pr123")},
        {"quoted", "\"https://whereby.com/team-room\"",
         QStringLiteral("https://whereby.com/team-room")},
        {"with port", "https://zoom.us:443/j/1.", QStringLiteral("https://zoom.us:443/j/1")},
        {"trailing dot in the host", "https://zoom.us./j/1", std::nullopt},
        {"no link", "Lunch with Sam at the usual place", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Meeting::findJoinURL(QString::fromUtf8(c.text)), c.link);
    }
}

} // namespace
