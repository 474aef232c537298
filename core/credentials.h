#pragma once

#include <QLatin1StringView>

// The accounts under which the keyring holds the application's secrets: the names the settings
// screen writes, the command line imports and every request reads.
namespace KeyringAccount {

inline constexpr QLatin1StringView serverToken{"server-token"};
inline constexpr QLatin1StringView pushoverUser{"pushover-user"};
inline constexpr QLatin1StringView pushoverToken{"pushover-token"};
// The meetings added by hand, a JSON array of meeting records.
inline constexpr QLatin1StringView manualMeetings{"manual-meetings"};

} // namespace KeyringAccount

// How long the credentials must be before anything is sent with them.
namespace CredentialRule {

// Pushover's user keys and application tokens are exactly this many characters.
inline constexpr qsizetype pushoverCharacters = 30;
// Shorter server tokens are too easy to guess for a service reachable from the network.
inline constexpr qsizetype minServerTokenCharacters = 32;

} // namespace CredentialRule
