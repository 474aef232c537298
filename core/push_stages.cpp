/*
 * Finds the last stage whose time has come, then holds it back if a later one is near.
 */
#include "core/push_stages.h"

namespace PushStages {

std::optional<std::size_t> due(std::span<const double> stages, double start, double now) {
    // Negated so that a NaN on either side also yields nothing.
    if (!(now < start))
        return std::nullopt;
    std::optional<std::size_t> latest;
    for (std::size_t index = 0; index < stages.size(); ++index) {
        if (start - stages[index] <= now)
            latest = index;
    }
    if (!latest)
        return std::nullopt;
    // With stages 600 and 120, 310 seconds before the start the second is 190 away and the first
    // is sent; at 300 it is 180 away and nothing is.
    for (std::size_t later = *latest + 1; later < stages.size(); ++later) {
        if (start - stages[later] - now <= catchUpHorizon)
            return std::nullopt;
    }
    return latest;
}

} // namespace PushStages
