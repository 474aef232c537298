/*
 * Reduces the server's report to one status and a backup flag. It starts from a status that leaves
 * the backup off, then runs the delivery checks in order, each replacing the whole verdict.
 */
#include "core/server_health_rule.h"

#include <algorithm>

namespace ServerHealthRule {

Verdict judge(const Report& report) {
    // An empty source map counts as healthy, because all_of is true for no elements.
    const bool sourcesOK =
        std::all_of(report.sources.cbegin(), report.sources.cend(),
                    [](const QString& status) { return status == QLatin1String("ok"); });
    Verdict verdict{sourcesOK ? Status::connected : Status::syncNeedsAttention, false};
    if (report.directSources == 0)
        verdict.status = report.hasSnapshot ? Status::connectedWhileAsleep : Status::noCalendarsYet;
    const auto cannotDeliver = [&](Status reason) {
        verdict = {reason, true};
    };
    if (!report.scheduler)
        cannotDeliver(Status::schedulerStopped);
    if (!report.configured)
        cannotDeliver(Status::pushoverTokenNeeded);
    if (report.delivery != QLatin1String("ok"))
        cannotDeliver(Status::deliveryNeedsAttention);
    return verdict;
}

} // namespace ServerHealthRule
