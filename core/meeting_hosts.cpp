#include "core/meeting_hosts.h"

#include "core/meeting_host_names.h"

#include <QByteArray>

namespace MeetingHosts {

bool isAllowed(QStringView lowerCaseHost) {
    // The allowed hosts are ASCII, so matching the UTF-8 bytes decides exactly as matching the
    // characters would.
    const QByteArray host = lowerCaseHost.toUtf8();
    return MeetingHostNames::isAllowed(std::string_view(host.constData(), size_t(host.size())));
}

} // namespace MeetingHosts
