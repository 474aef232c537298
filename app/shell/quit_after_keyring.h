#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

// "Quit Hourward" while the keyring still has saves to finish (one may wait for the user to
// unlock it, up to half a minute): the user is told what would be lost and the quit follows once
// they are saved, or at once when asked a second time.
class QuitAfterKeyring : public QObject {
public:
    struct Hooks {
        // The accounts of the keyring's saves under way.
        std::function<QStringList()> writesUnderWay;
        std::function<void(const QString&)> tell;
        std::function<void()> quit;
    };

    explicit QuitAfterKeyring(Hooks hooks, QObject* parent = nullptr);

    void request();

private:
    void check();

    Hooks m_hooks;
    QTimer m_poll;
    QDeadlineTimer m_giveUp;
    bool m_waiting = false;
};
