#include "app/shell/hourward_app.h"

#include "app/alert/display_choice.h"
#include "app/keyring/secret_cache.h"
#include "app/model/model_texts.h"
#include "app/shell/app_delegate.h"
#include "app/shell/single_instance.h"
#include "app/shell/termination_signals.h"
#include "app/shell/window_activation.h"
#include "app/sources/eds_session.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

// The application from its delegate's start to its end; the delegate is gone on return.
int runDelegate(SingleInstance& instance, const QVariantMap& startTokens) {
    AppDelegate delegate(QApplication::arguments(), WindowActivation::tokenFrom(startTokens));
    QObject::connect(&instance, &SingleInstance::activateRequested, &delegate,
                     &AppDelegate::openWindow);
    QObject::connect(&instance, &SingleInstance::actionRequested, &delegate,
                     [&delegate](const QString& action, const QString& token) {
                         const MenuContent::Command command =
                             MenuContent::commandForBusAction(action);
                         if (command == MenuContent::Command::openWindow)
                             delegate.openWindow(token);
                         else
                             delegate.perform(command);
                     });
    delegate.start();
    const int status = QApplication::exec();
    delegate.stop();
    return status;
}

} // namespace

namespace HourwardApp {

int run(int& argc, char** argv) {
    // Before the platform reads and clears them for a first window this start may never show.
    const QVariantMap startTokens = WindowActivation::platformDataAtStart();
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
        if (SingleInstance::activateRunning(startTokens))
            return 0;
        std::fputs("Hourward is already running but did not answer. Quit it and start again.\n",
                   stderr);
        return 1;
    case SingleInstance::Claim::noBus:
        std::fputs("Hourward found no session bus: nothing stops a second copy from starting.\n",
                   stderr);
        break;
    }

    const int status = runDelegate(instance, startTokens);
    // A keyring call still running (a save waiting for an unlock, a read of a keyring that does
    // not answer) or a data-server call that ignored its cancellation would be torn down with the
    // libraries' statics and crash the process. The ledger and the settings are saved by now, and
    // the saves that could finish have: the process ends here, without that teardown.
    const bool keyringSettled = SecretCache::flush(std::chrono::milliseconds(0));
    if (!keyringSettled || EdsSession::workersLeftBehind() > 0) {
        if (const QStringList unsaved = SecretCache::writesUnderWay(); !unsaved.isEmpty())
            std::fprintf(stderr, "Hourward quit before your keyring saved the %s.\n",
                         qPrintable(ModelTexts::keyringItemNames(unsaved)));
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}

} // namespace HourwardApp
