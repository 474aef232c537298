#pragma once

#include "app/overlay/alert_panels.h"
#include "app/overlay/alert_sound.h"
#include "core/meeting.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The full-screen alert: at most one meeting at a time on every display, with a sound that repeats
// while it is up. Callers close it; it closes itself only when its panels were lost with their
// display's connection, so that the next pass can show the alert again. An alert that no display
// could show is not up: it makes no sound, does not count as showing and leaves a warning in the
// log.
class Overlay : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY eventIDChanged)

public:
    // `soundEnabled` is asked before every sound, so a change of the setting takes effect at the
    // next repeat.
    Overlay(std::unique_ptr<AlertPanels> panels, std::unique_ptr<AlertSound> sound,
            std::function<bool()> soundEnabled,
            std::chrono::milliseconds soundInterval = std::chrono::seconds(10),
            QObject* parent = nullptr);
    ~Overlay() override;

    // Closes whatever is shown, then covers every display with `meeting`'s alert. False when no
    // panel could be shown; the caller may try again later.
    bool show(const Meeting& meeting, std::function<void()> acknowledge, SnoozeAction snooze);
    void close();
    // Plays the sound `eventID` once, whether or not an alert is up or the sound is switched on:
    // the user asked to hear it.
    void playSample(const QByteArray& eventID) { m_sound->playSample(eventID); }

    // The id of the meeting on screen; absent when no alert is visible.
    const std::optional<QString>& eventID() const { return m_eventID; }
    bool visible() const { return m_eventID.has_value(); }

Q_SIGNALS:
    void eventIDChanged();

private:
    void playSound();
    void panelsLost();

    std::unique_ptr<AlertPanels> m_panels;
    std::unique_ptr<AlertSound> m_sound;
    std::function<bool()> m_soundEnabled;
    QTimer m_soundTimer;
    std::optional<QString> m_eventID;
    // The meeting whose failure was last logged, so that retrying it every second logs it once.
    std::optional<QString> m_failedID;
};
