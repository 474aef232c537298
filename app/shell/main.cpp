#include "app/shell/hourward_cli.h"
#include "app/shell/launch_supervisor.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    {
        QCoreApplication application(argc, argv);
        const QStringList arguments = QCoreApplication::arguments();
        QFile input;
        // Unopened, the device reads as empty; only "--set-secret" reads it at all.
        (void)input.open(stdin, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
        QTextStream output(stdout);
        if (const std::optional<int> status = HourwardCLI::exec(arguments, input, output))
            return *status;
        if (LaunchSupervisor::redirectToRegisteredAgent(arguments))
            return 0;
    }
    QTextStream(stdout) << "The tray application is not part of this build yet. No application "
                           "window was opened.\n";
    return 0;
}
