/*
 * Tries each allowed host in turn, stopping at the first match.
 */
#include "core/meeting_hosts.h"

namespace MeetingHosts {

bool isAllowed(QStringView lowerCaseHost) {
    for (const QLatin1String host : allowed) {
        if (lowerCaseHost == host) {
            return true;
        }
        const qsizetype prefix = lowerCaseHost.size() - host.size();
        // Above 1 excludes shorter hosts and ".zoom.us"; "a.zoom.us" gives 2, its dot at index 1.
        if (prefix > 1 && lowerCaseHost.endsWith(host) && lowerCaseHost[prefix - 1] == u'.') {
            return true;
        }
    }
    return false;
}

} // namespace MeetingHosts
