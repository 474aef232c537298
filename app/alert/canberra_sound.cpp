#include "app/alert/canberra_sound.h"

#include <canberra.h>

void CanberraSound::ContextDeleter::operator()(ca_context* context) const {
    ca_context_destroy(context);
}

CanberraSound::CanberraSound(QByteArray eventID)
    : m_eventID([eventID = std::move(eventID)] { return eventID; }) {}

CanberraSound::CanberraSound(std::function<QByteArray()> eventID) : m_eventID(std::move(eventID)) {}

CanberraSound::~CanberraSound() = default;

void CanberraSound::play() {
    playEvent(m_eventID(), "Meeting alert");
}

void CanberraSound::playSample(const QByteArray& eventID) {
    playEvent(eventID, "Alert sound sample");
}

void CanberraSound::playEvent(const QByteArray& eventID, const char* description) {
    // Made on first use and kept: playback is asynchronous and needs its context alive. A failed
    // attempt is retried at the next sound, as a sound server may have started since.
    if (!m_context) {
        ca_context* context = nullptr;
        if (ca_context_create(&context) != CA_SUCCESS)
            return;
        m_context.reset(context);
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Hourward",
                                CA_PROP_APPLICATION_ID, "dev.hourward.Hourward", nullptr);
    }
    ca_context_play(m_context.get(), 0, CA_PROP_EVENT_ID, eventID.constData(),
                    CA_PROP_EVENT_DESCRIPTION, description, nullptr);
}
