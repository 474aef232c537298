#include "app/shell/hourward_app.h"
#include "app/shell/hourward_cli.h"
#include "app/shell/launch_supervisor.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv) {
    {
        // Command-line modes run without a display; the application object of the tray
        // application comes later, once it is known to be needed.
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
    return HourwardApp::run(argc, argv);
}
