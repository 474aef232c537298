#include "app/overlay/overlay.h"

#include "app/overlay/alert_log.h"

#include <utility>

Overlay::Overlay(std::unique_ptr<AlertPanels> panels, std::unique_ptr<AlertSound> sound,
                 std::function<bool()> soundEnabled, std::chrono::milliseconds soundInterval,
                 QObject* parent)
    : QObject(parent), m_panels(std::move(panels)), m_sound(std::move(sound)),
      m_soundEnabled(std::move(soundEnabled)) {
    m_soundTimer.setInterval(soundInterval);
    // The timer is a member: once the controller is gone, no firing can reach it.
    connect(&m_soundTimer, &QTimer::timeout, this, &Overlay::playSound);
    m_panels->whenLost([this] { panelsLost(); });
}

void Overlay::panelsLost() {
    if (!m_eventID)
        return;
    // Up with nothing on screen, the alert would sound for nothing and hold back every other.
    qCWarning(lcAlert, "The alert for meeting %s lost its display; it is shown again when due",
              qPrintable(*m_eventID));
    close();
}

Overlay::~Overlay() {
    m_panels->whenLost({});
}

bool Overlay::show(const Meeting& meeting, std::function<void()> acknowledge, SnoozeAction snooze) {
    // Tear down the previous alert completely, so showing the same meeting again rebuilds it.
    close();
    // Panels first: a sound without anything on screen would call the user to nothing, and an
    // alert counted as showing would hold back every later one.
    if (!m_panels->open(meeting, std::move(acknowledge), std::move(snooze))) {
        m_panels->closeAll();
        if (m_failedID != meeting.id)
            qCWarning(lcAlert, "The alert for meeting %s could not be shown on any display",
                      qPrintable(meeting.id));
        m_failedID = meeting.id;
        return false;
    }
    m_failedID.reset();
    m_eventID = meeting.id;
    Q_EMIT eventIDChanged();
    playSound();
    m_soundTimer.start();
    return true;
}

void Overlay::close() {
    m_soundTimer.stop();
    m_panels->closeAll();
    if (m_eventID) {
        m_eventID.reset();
        Q_EMIT eventIDChanged();
    }
}

void Overlay::playSound() {
    // Read on every call so that switching the setting takes effect at the next repeat.
    if (m_soundEnabled && !m_soundEnabled())
        return;
    m_sound->play();
}
