#include "app/shell/hourward_app.h"

#include "app/alert/display_choice.h"
#include "app/shell/app_delegate.h"
#include "app/shell/single_instance.h"
#include "app/shell/termination_signals.h"

#include <QApplication>
#include <QHash>

#include <cstdio>

namespace HourwardApp {

namespace {

MenuContent::Command commandForAction(const QString& action) {
    static const QHash<QString, MenuContent::Command> commands{
        {QStringLiteral("open"), MenuContent::Command::openWindow},
        {QStringLiteral("preview-alert"), MenuContent::Command::previewAlert},
        {QStringLiteral("refresh"), MenuContent::Command::refresh},
        {QStringLiteral("pause-alerts"), MenuContent::Command::pauseAlerts},
        {QStringLiteral("resume-alerts"), MenuContent::Command::resumeAlerts},
        {QStringLiteral("check-for-updates"), MenuContent::Command::checkForUpdates},
        {QStringLiteral("quit"), MenuContent::Command::quit},
    };
    return commands.value(action, MenuContent::Command::none);
}

} // namespace

int run(int& argc, char** argv) {
    // Never a display that refuses the connection: Qt would abort inside its platform plugin.
    DisplayChoice::apply();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hourward"));
    QApplication::setDesktopFileName(QStringLiteral("dev.hourward.Hourward"));
    // Reminders go on with every window closed; only "Quit Hourward" or a signal ends them.
    QApplication::setQuitOnLastWindowClosed(false);
    // From the first moment: a stop during start-up is as clean as one later.
    TerminationSignals signals;
    QObject::connect(&signals, &TerminationSignals::received, &application, &QApplication::quit);

    SingleInstance instance;
    switch (instance.claim()) {
    case SingleInstance::Claim::owned:
        break;
    case SingleInstance::Claim::heldElsewhere:
        if (SingleInstance::activateRunning())
            return 0;
        std::fputs("Hourward is already running but did not answer. Quit it and start again.\n",
                   stderr);
        return 1;
    case SingleInstance::Claim::noBus:
        std::fputs("Hourward found no session bus: nothing stops a second copy from starting.\n",
                   stderr);
        break;
    }

    AppDelegate delegate(QApplication::arguments());
    QObject::connect(&instance, &SingleInstance::activateRequested, &delegate,
                     &AppDelegate::openWindow);
    QObject::connect(
        &instance, &SingleInstance::actionRequested, &delegate,
        [&delegate](const QString& action) { delegate.perform(commandForAction(action)); });
    delegate.start();
    const int status = QApplication::exec();
    delegate.stop();
    return status;
}

} // namespace HourwardApp
