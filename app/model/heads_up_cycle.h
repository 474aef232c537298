#pragma once

#include "app/model/heads_up_notice.h"
#include "core/alert_record.h"
#include "core/meeting.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Keeps the one heads-up notification in step with the schedule at every pass: shown when a
// meeting's heads-up falls due, replaced when that meeting changes, withdrawn once its screen
// alert is up, it is acknowledged or snoozed, or it leaves the schedule. Snoozing the heads-up
// silences it for that meeting only: the screen alert still comes at its time.
class HeadsUpCycle {
public:
    // Without a notice (tests that do not look at it, a preview) every pass does nothing.
    // `joined` runs with the meeting's id when the user joins from the notification.
    HeadsUpCycle(std::unique_ptr<HeadsUpNotice> notice, std::function<void(QString id)> joined);

    void pass(const QList<Meeting>& scheduled, const QHash<QString, AlertRecord>& records,
              double now, double lead, int minutes);
    void withdraw();

private:
    std::unique_ptr<HeadsUpNotice> m_notice;
    std::function<void(QString id)> m_joined;
    // The meeting as it was last shown.
    std::optional<Meeting> m_shown;
    // Meetings whose heads-up the user snoozed; forgotten once none is due.
    QSet<QString> m_snoozed;
};
