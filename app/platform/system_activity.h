#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

// Keeps the machine from idling into sleep while reminders must fire on time: a logind inhibitor
// lock held for as long as this object lives. Without logind (no system bus, no login manager)
// there is simply no lock.
class SystemActivity : public QObject {
    Q_OBJECT

public:
    explicit SystemActivity(QDBusConnection bus = QDBusConnection::systemBus(),
                            QObject* parent = nullptr);

    // Asks for the lock once; a second call while one is held or asked for does nothing.
    void begin(const QString& reason);
    // The lock is held.
    bool active() const { return m_lock.isValid(); }

Q_SIGNALS:
    void activeChanged();

private:
    QDBusConnection m_bus;
    QDBusUnixFileDescriptor m_lock;
    bool m_asked = false;
};
