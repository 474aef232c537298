#pragma once

#include <QByteArray>

// The alert's attention sound. A missing sound or sound system is silently skipped.
class AlertSound {
public:
    virtual ~AlertSound() = default;
    virtual void play() = 0;
    // Plays the theme's sound `eventID` once, for the user choosing one in Settings. Players that
    // have no sound theme play nothing.
    virtual void playSample(const QByteArray& eventID) { static_cast<void>(eventID); }
};
