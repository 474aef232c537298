#include "app/shell/hourward_app.h"
#include "app/shell/hourward_cli.h"
#include "app/shell/launch_supervisor.h"
#include "app/shell/preview_exporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
    // A copy started by a program that runs without a display, to try one; nothing else.
    if (qEnvironmentVariableIsSet("HOURWARD_DISPLAY_PROBE"))
        return HourwardApp::probeDisplay();
#if defined(__GLIBC__)
    // Every alert brings new render threads (Qt's, and a software GL driver's), and glibc gives
    // each new thread a heap of its own, up to eight per core, that keeps what it held after the
    // thread ends. Over weeks of alerts a tray program grew by tens of megabytes an alert; two
    // heaps stop that at no cost that shows in a program this size. What they still keep free
    // after an alert goes back to the system once its windows are gone (MemoryRelease).
    mallopt(M_ARENA_MAX, 2);
#endif
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        // Command-line modes run without a display; the application object of the tray
        // application comes later, once it is known to be needed. Only the pictures need views,
        // drawn off screen.
        const std::unique_ptr<QCoreApplication> application =
            HourwardCLI::previewFolder(arguments) ? PreviewExporter::makeApplication(argc, argv)
                                                  : std::make_unique<QCoreApplication>(argc, argv);
        QFile input;
        // Unopened, the device reads as empty; only "--set-secret" reads it at all.
        (void)input.open(stdin, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
        QTextStream output(stdout);
        if (const std::optional<int> status =
                HourwardCLI::exec(QCoreApplication::arguments(), input, output,
                                  PreviewExporter::exportForCommandLine))
            return *status;
        if (LaunchSupervisor::redirectToRegisteredAgent(QCoreApplication::arguments()))
            return 0;
    }
    return HourwardApp::run(argc, argv);
}
