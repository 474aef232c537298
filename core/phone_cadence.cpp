/*
 * Works only from the numbers passed in; the caller keeps the sent count, the retry time and the
 * last poll.
 */
#include "core/phone_cadence.h"

#include <limits>

namespace PhoneCadence {

std::optional<qsizetype> dueStage(const Meeting& meeting, double now, bool acknowledged,
                                  qsizetype sent, const PushStages& stages) {
    if (acknowledged || !meeting.eligible(now)) {
        return std::nullopt;
    }
    // Written as positive comparisons so that a NaN finds no stage.
    for (qsizetype stage = stages.size() - 1; stage >= sent; --stage) {
        // With stages {600, 120}, none sent and 90 seconds left, index 1 matches first, so the 600
        // stage is skipped.
        if (meeting.start - now <= stages[stage]) {
            return stage;
        }
    }
    return std::nullopt;
}

double retryAfter(double now, bool refusedByPushover) {
    return refusedByPushover ? std::numeric_limits<double>::infinity() : now + retryDelay;
}

bool receiptsDue(double lastPoll, double now) {
    return now - lastPoll > receiptInterval;
}

} // namespace PhoneCadence
