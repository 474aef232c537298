/*
 * Converts the system clock's ticks to floating-point seconds, keeping the fraction.
 */
#include "core/clock.h"

#include <chrono>

double SystemClock::now() const {
    using namespace std::chrono;
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    return duration_cast<duration<double>>(sinceEpoch).count();
}
