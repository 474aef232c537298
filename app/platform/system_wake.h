#pragma once

#include <QDBusConnection>
#include <QObject>

// Tells when the machine has woken from sleep (logind's PrepareForSleep signal with false).
// Without logind it never fires.
class SystemWake : public QObject {
    Q_OBJECT

public:
    explicit SystemWake(QDBusConnection bus = QDBusConnection::systemBus(),
                        QObject* parent = nullptr);

Q_SIGNALS:
    void woke();

private Q_SLOTS:
    void prepareForSleep(bool starting);

private:
    QDBusConnection m_bus;
};
