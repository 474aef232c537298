#pragma once

#include <QProcess>

#include <gio/gio.h>

// The Secret Service stand-in (standin_secret_service.py) as a child process on the test's
// session bus, and the calls that steer it.
class StandInService {
public:
    explicit StandInService(QString script);
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    // Starts the stand-in and waits until it owns the Secret Service's name.
    bool start();
    void stop();

    // Calls one of the stand-in's steering methods with one argument (consumed) or none.
    static bool steer(const char* method, GVariant* argument);
    // How many unlock dialogs a KeePassXC in its place would have opened; -1 when it did not say.
    static int prompts();
    // How many unlock prompts wait for the user now.
    static int promptsWaiting();

private:
    // The number a steering method answers; -1 when it did not answer.
    static int count(const char* method);

    QString m_script;
    QProcess m_process;
};
