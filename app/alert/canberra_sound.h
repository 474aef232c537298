#pragma once

#include "app/overlay/alert_sound.h"

#include <QByteArray>

#include <memory>

struct ca_context;

// The alert sound as a freedesktop event sound through libcanberra. Without a sound server, a
// sound theme or the event, it stays silent.
class CanberraSound final : public AlertSound {
public:
    explicit CanberraSound(QByteArray eventID = "message-new-instant");
    ~CanberraSound() override;

    void play() override;

private:
    struct ContextDeleter {
        void operator()(ca_context* context) const;
    };

    QByteArray m_eventID;
    std::unique_ptr<ca_context, ContextDeleter> m_context;
};
