#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The freedesktop notification service as a stand-in on its own connection to the session bus:
// it records what it is asked to show and close, and presses a button when a test says so.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        uint id = 0;
        uint replaces = 0;
        QString summary;
        QString body;
        QStringList actions;
    };

    // `withActions` decides whether the service says it draws buttons.
    explicit NotificationService(bool withActions);
    ~NotificationService() override;

    // False when the bus or the service name cannot be had.
    [[nodiscard]] bool registered() const { return m_registered; }
    [[nodiscard]] const QList<Shown>& shown() const { return m_shown; }
    [[nodiscard]] const QList<uint>& closedIds() const { return m_closed; }
    // Ids on screen now: shown and neither closed nor replaced.
    [[nodiscard]] QList<uint> onScreen() const;

    void press(uint id, const QString& action);

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout);
    void CloseNotification(uint id);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    bool m_withActions;
    bool m_registered = false;
    uint m_nextID = 1;
    QList<Shown> m_shown;
    QList<uint> m_closed;
};
