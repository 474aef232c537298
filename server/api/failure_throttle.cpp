/*
 * Keeps one record of failures per address and turns the count into a waiting time. The class
 * reads no clock itself, so each `now` must come from the same clock, in seconds.
 */
#include "server/api/failure_throttle.h"

#include <algorithm>
#include <cmath>

namespace {

// A record quiet for this long is forgotten: the address starts afresh.
constexpr double forgetAfter = 3600;

} // namespace

double FailureThrottle::pauseLeft(const QString& address, double now) const {
    const auto it = m_records.constFind(address);
    if (it == m_records.constEnd())
        return 0;
    return std::max(0.0, it->until - now);
}

void FailureThrottle::failed(const QString& address, double now) {
    forgetOld(now);
    Record& record = m_records[address];
    record.failures += 1;
    record.last = now;
    if (record.failures > freeFailures) {
        // The sixth failure pauses 1 s, the seventh 2 s, the fourteenth 256 s; the fifteenth would
        // give 512 and is held at 300.
        const double pause =
            std::min(longestPause, firstPause * std::pow(2.0, record.failures - freeFailures - 1));
        record.until = now + pause;
    }
}

void FailureThrottle::succeeded(const QString& address) {
    m_records.remove(address);
}

void FailureThrottle::forgetOld(double now) {
    if (m_records.size() < 1024)
        return;
    m_records.removeIf([now](const auto& entry) { return now - entry.value().last > forgetAfter; });
}
