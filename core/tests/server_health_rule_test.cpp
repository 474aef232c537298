/*
 * Checks which status a server report leads to, and the flag that goes with it. Rows start from a
 * healthy report and apply a small change, so the verdict can be traced to the fields that change
 * touches. Rows that break several things at once fix which problem is reported first.
 */
#include "core/server_health_rule.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ServerHealthRule::Report;
using ServerHealthRule::Status;
using ServerHealthRule::Verdict;

// What a healthy server reports: a token, one working source, a snapshot, delivery working, the
// scheduler running and one account connected directly.
Report healthy() {
    return Report{.configured = true,
                  .sources = {{QStringLiteral("google"), QStringLiteral("ok")}},
                  .hasSnapshot = true,
                  .delivery = QStringLiteral("ok"),
                  .scheduler = true,
                  .directSources = 1};
}

TEST(ServerHealthRule, EachReportGivesItsLineAndSaysWhetherThePhoneFallsBackHere) {
    struct Case {
        const char* name;
        std::function<void(Report&)> change;
        Verdict verdict;
    };
    // Replaces the whole map, leaving one source with the given status. The row with two sources
    // inserts instead, so that the working one remains beside the expired one.
    const auto sourceSays = [](Report& r, const char* status) {
        r.sources = {{QStringLiteral("google"), QString::fromLatin1(status)}};
    };
    // A missing token outranks both a stopped scheduler and failing delivery, and a stopped
    // scheduler outranks having no calendars. The flag is true for those three problems and false
    // for calendar trouble. An empty delivery status counts as failing, not as unknown.
    const Case cases[] = {
        {"healthy", [](Report&) {}, {Status::connected, false}},
        {"no sources", [](Report& r) { r.sources.clear(); }, {Status::connected, false}},
        {"a source failing",
         [&](Report& r) { sourceSays(r, "error"); },
         {Status::syncNeedsAttention, false}},
        {"one of two sources failing",
         [](Report& r) { r.sources.insert(QStringLiteral("exchange"), QStringLiteral("expired")); },
         {Status::syncNeedsAttention, false}},
        {"no direct sources, no snapshot",
         [&](Report& r) {
             // The failing source would by itself ask for attention to syncing. With no direct
             // sources and no snapshot, the lack of calendars is reported instead.
             sourceSays(r, "error");
             r.directSources = 0;
             r.hasSnapshot = false;
         },
         {Status::noCalendarsYet, false}},
        {"no direct sources, a snapshot",
         [](Report& r) { r.directSources = 0; },
         {Status::connectedWhileAsleep, false}},
        {"scheduler stopped",
         [](Report& r) { r.scheduler = false; },
         {Status::schedulerStopped, true}},
        {"no Pushover token, scheduler stopped",
         [](Report& r) {
             r.scheduler = false;
             r.configured = false;
         },
         {Status::pushoverTokenNeeded, true}},
        {"delivery failing, no Pushover token",
         [](Report& r) {
             r.configured = false;
             r.delivery = QStringLiteral("error");
         },
         {Status::deliveryNeedsAttention, true}},
        {"delivery status missing",
         [](Report& r) { r.delivery.clear(); },
         {Status::deliveryNeedsAttention, true}},
        {"scheduler stopped outranks no calendars",
         [](Report& r) {
             r.directSources = 0;
             r.hasSnapshot = false;
             r.scheduler = false;
         },
         {Status::schedulerStopped, true}},
    };
    for (const Case& c : cases) {
        // A fresh report for each row keeps one row's damage out of the next.
        Report report = healthy();
        c.change(report);
        EXPECT_EQ(ServerHealthRule::judge(report), c.verdict) << c.name;
    }
}

} // namespace
