#pragma once

#include "app/overlay/alert_sound.h"

#include <QByteArray>

#include <functional>
#include <memory>

struct ca_context;

// The alert sound as a freedesktop event sound through libcanberra. Without a sound server, a
// sound theme or the event, it stays silent.
class CanberraSound final : public AlertSound {
public:
    explicit CanberraSound(QByteArray eventID = "message-new-instant");
    // The event is asked for at every sound, so a sound chosen in Settings is the next one heard.
    explicit CanberraSound(std::function<QByteArray()> eventID);
    ~CanberraSound() override;

    void play() override;
    void playSample(const QByteArray& eventID) override;

private:
    struct ContextDeleter {
        void operator()(ca_context* context) const;
    };

    void playEvent(const QByteArray& eventID, const char* description);

    std::function<QByteArray()> m_eventID;
    std::unique_ptr<ca_context, ContextDeleter> m_context;
};
