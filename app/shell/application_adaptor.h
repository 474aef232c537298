#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class SingleInstance;

// org.freedesktop.Application on the running copy: what desktops, launchers and a second start
// call to bring Hourward forward or to run one of its menu commands.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(SingleInstance* instance);

public Q_SLOTS:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter,
                        const QVariantMap& platformData);

private:
    SingleInstance* m_instance;
};

// The display hand-over between copies of Hourward: a copy that runs without a display (started
// before the session's display was up) takes the display a later launch reached, so that launch
// hands over instead of only bringing the invisible copy forward.
class DisplayHandOverAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "dev.hourward.Hourward.Display")

public:
    explicit DisplayHandOverAdaptor(SingleInstance* instance);

public Q_SLOTS:
    // True when this copy runs without a display and will move to `display` (its variables:
    // DISPLAY, WAYLAND_DISPLAY, XAUTHORITY …) once it can reach it.
    bool TakeDisplay(const QVariantMap& display);

private:
    SingleInstance* m_instance;
};
