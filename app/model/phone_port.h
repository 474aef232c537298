#pragma once

#include "core/alert_record.h"
#include "core/meeting.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

// What the phone escalation may see and change of the model it works for, and nothing more: the
// schedule, the alert records, acknowledging, the notice, the two settings that decide whether
// this computer takes care of the phone, and the user's quiet hours.
class PhonePort {
public:
    virtual ~PhonePort() = default;

    [[nodiscard]] virtual QList<Meeting> scheduledMeetings() const = 0;
    [[nodiscard]] virtual bool isScheduled(const Meeting& meeting) const = 0;
    [[nodiscard]] virtual const QHash<QString, AlertRecord>& records() const = 0;
    // A default record for a meeting that has none.
    [[nodiscard]] virtual AlertRecord recordOf(const QString& id) const = 0;
    // Replaces the meeting's record and writes the acknowledgment ledger.
    virtual void updateRecord(const QString& id, const AlertRecord& record) = 0;
    virtual QCoro::Task<> acknowledge(QString id) = 0;
    virtual void setNotice(const QString& notice) = 0;
    // This computer takes care of the phone: no server is set, or the server keeps failing.
    [[nodiscard]] virtual bool localPhoneBackup() const = 0;
    [[nodiscard]] virtual bool hasPushoverToken() const = 0;
    // The meeting starting at `start` falls inside the user's phone quiet hours.
    [[nodiscard]] virtual bool phoneQuietAt(double start) const = 0;
    [[nodiscard]] virtual double now() const = 0;
};
