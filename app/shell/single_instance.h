#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QString>
#include <QVariantMap>

// One Hourward per desktop session. The running copy owns the name "dev.hourward.Hourward" on the
// session bus and answers the standard org.freedesktop.Application interface there; a second start
// asks it to show its window and leaves, so there is never a second model, tray icon or alert
// cycle.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    inline static constexpr QLatin1StringView busName{"dev.hourward.Hourward"};
    inline static constexpr QLatin1StringView objectPath{"/dev/hourward/Hourward"};

    enum class Claim {
        // This process owns the name and answers on it.
        owned,
        // Another process owns it.
        heldElsewhere,
        // No session bus: nothing can guard against a second copy.
        noBus,
    };

    explicit SingleInstance(QObject* parent = nullptr);

    // Publishes the interface, then asks the bus for the name without queueing for it.
    [[nodiscard]] Claim claim();

    // Asks the copy that owns the name to show its window, handing on `platformData` (the
    // launcher's activation token); true once it has answered.
    [[nodiscard]] static bool activateRunning(const QVariantMap& platformData);
    // Offers the running copy this launch's display; true when it runs without one and takes it.
    [[nodiscard]] static bool offerDisplay(const QVariantMap& display);

    // Whether this copy runs without a display, and so takes one that a later launch offers.
    void setWithoutDisplay(bool without) { m_withoutDisplay = without; }
    [[nodiscard]] bool withoutDisplay() const { return m_withoutDisplay; }
    // Gives the name up now, for a copy that replaces this process in place.
    void release();

Q_SIGNALS:
    // Activate, or Open (Hourward opens no documents: it shows its window). `token` is the
    // caller's proof that the user asked, for the window manager; empty when it sent none.
    void activateRequested(const QString& token);
    // ActivateAction, with the action's name; which names are served is decided by the receiver.
    void actionRequested(const QString& name, const QString& token);
    // A later launch offered its display (see DisplayHandOverAdaptor).
    void displayOffered(const QVariantMap& display);

private:
    bool m_withoutDisplay = false;
};
