/*
 * Turns D-Bus calls into signals of the SingleInstance that owns both adaptors, and leaves the
 * acting to whoever is connected to them. Activation tokens are taken from the caller's platform
 * data on the way.
 */
#include "app/shell/application_adaptor.h"

#include "app/shell/single_instance.h"
#include "app/shell/window_activation.h"

ApplicationAdaptor::ApplicationAdaptor(SingleInstance* instance)
    : QDBusAbstractAdaptor(instance), m_instance(instance) {}

void ApplicationAdaptor::Activate(const QVariantMap& platformData) {
    Q_EMIT m_instance->activateRequested(WindowActivation::tokenFrom(platformData));
}

// The URIs are ignored, so opening files only brings the program forward, as Activate does.
void ApplicationAdaptor::Open(const QStringList& /*uris*/, const QVariantMap& platformData) {
    Q_EMIT m_instance->activateRequested(WindowActivation::tokenFrom(platformData));
}

void ApplicationAdaptor::ActivateAction(const QString& actionName,
                                        const QVariantList& /*parameter*/,
                                        const QVariantMap& platformData) {
    Q_EMIT m_instance->actionRequested(actionName, WindowActivation::tokenFrom(platformData));
}

DisplayHandOverAdaptor::DisplayHandOverAdaptor(SingleInstance* instance)
    : QDBusAbstractAdaptor(instance), m_instance(instance) {}

bool DisplayHandOverAdaptor::TakeDisplay(const QVariantMap& display) {
    // A copy that already has a display refuses, and nothing is emitted.
    if (!m_instance->withoutDisplay())
        return false;
    Q_EMIT m_instance->displayOffered(display);
    return true;
}
