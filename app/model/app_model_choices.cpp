// The alert's choices the user makes in Settings: its lead, the heads-up before it, its sound and
// the phone's quiet hours. Each is read from the settings when it is used, so a change takes effect
// at the next pass.

#include "app/model/app_model.h"

#include "core/alert_lead.h"

#include <QTimeZone>

int AppModel::alertLeadSeconds() const {
    return m_services.settings->alertLeadSeconds();
}

void AppModel::setAlertLeadSeconds(int seconds) {
    if (!AlertLead::offered(seconds) || seconds == alertLeadSeconds())
        return;
    m_services.settings->setAlertLeadSeconds(seconds);
    Q_EMIT alertLeadSecondsChanged();
    // The schedule's screen times moved: the tray and the agenda recompute theirs.
    Q_EMIT scheduledMeetingsChanged();
}

int AppModel::headsUpMinutes() const {
    return m_services.settings->headsUpMinutes();
}

void AppModel::setHeadsUpMinutes(int minutes) {
    if (minutes == headsUpMinutes())
        return;
    m_services.settings->setHeadsUpMinutes(minutes);
    Q_EMIT alertChoicesChanged();
}

QString AppModel::alertSound() const {
    return m_services.settings->alertSound();
}

void AppModel::setAlertSound(const QString& name) {
    if (name.isEmpty() || name == alertSound())
        return;
    m_services.settings->setAlertSound(name);
    Q_EMIT alertChoicesChanged();
}

QString AppModel::phoneQuietFrom() const {
    return m_services.settings->phoneQuietFrom();
}

QString AppModel::phoneQuietUntil() const {
    return m_services.settings->phoneQuietUntil();
}

std::optional<PhoneQuietHours> AppModel::phoneQuietHours() const {
    return PhoneQuietHours::fromSettings(phoneQuietFrom(), phoneQuietUntil());
}

void AppModel::setPhoneQuietHours(const QString& from, const QString& until) {
    if (from.isEmpty() && until.isEmpty())
        m_services.settings->removePhoneQuietHours();
    else if (PhoneQuietHours::fromSettings(from, until))
        m_services.settings->setPhoneQuietHours(from, until);
    else
        return;
    Q_EMIT alertChoicesChanged();
    // The agenda's phone times say "quiet" inside the hours.
    Q_EMIT scheduledMeetingsChanged();
}

bool AppModel::phoneQuietAt(double start) const {
    const std::optional<PhoneQuietHours> quiet = phoneQuietHours();
    return quiet && quiet->contains(start, QTimeZone::systemTimeZone());
}
