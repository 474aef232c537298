#pragma once

// The network clients' own failures; transport and decoding failures are not among them (they
// travel as the platform reported them, see NetworkFailure).
enum class NetworkError {
    // No usable address or credentials: nothing was sent.
    configuration,
    // The reply was refused: not a 2xx status, or a body above the size limit.
    rejected,
    // A reply was accepted but says something other than success, or an identifier was malformed
    // before anything was sent.
    invalidResponse,
};
