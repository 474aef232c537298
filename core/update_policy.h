#pragma once

#include "core/alert_record.h"
#include "core/meeting.h"

#include <QHash>
#include <QList>
#include <QString>

namespace UpdatePolicy {

// Update work (checking, relaunching, installing) waits while an alert is on screen, or while a
// meeting that is neither cancelled nor all-day starts within five minutes (or within the screen
// alert's `lead`, when that is longer) or is running and has not been acknowledged.
[[nodiscard]] bool shouldDefer(const QList<Meeting>& meetings,
                               const QHash<QString, AlertRecord>& records, bool overlayVisible,
                               double now, double lead = 60);

} // namespace UpdatePolicy
