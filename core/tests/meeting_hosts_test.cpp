#include "core/meeting_host_names.h"
#include "core/meeting_hosts.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// The application (through MeetingHosts) and the calendar helper (through MeetingHostNames
// directly) must pick the same links as meeting links.
TEST(MeetingHosts, AnAllowedHostOrASubdomainOfOne) {
    struct Case {
        const char* host;
        bool allowed;
    };
    const Case cases[] = {
        {"zoom.us", true},
        {"acme.zoom.us", true},
        {"a.b.zoom.us", true},
        {"meet.google.com", true},
        {"teams.microsoft.com", true},
        {"teams.live.com", true},
        {"acme.webex.com", true},
        {"whereby.com", true},
        {"meet.jit.si", true},
        {"notzoom.us", false},
        {".zoom.us", false},
        {"zoom.us.example.com", false},
        {"google.com", false},
        {"microsoft.com", false},
        {"jit.si", false},
        {"", false},
        {"\xc3\xa9.zoom.us", true}, // a subdomain spelled in Unicode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(MeetingHostNames::isAllowed(c.host), c.allowed);
        EXPECT_EQ(MeetingHosts::isAllowed(QString::fromUtf8(c.host)), c.allowed);
    }
}

} // namespace
