#include "app/shell/hourward_app.h"

#include "app/alert/display_choice.h"
#include "app/keyring/secret_cache.h"
#include "app/model/model_texts.h"
#include "app/shell/app_delegate.h"
#include "app/shell/display_watch.h"
#include "app/shell/single_instance.h"
#include "app/shell/termination_signals.h"
#include "app/shell/window_activation.h"
#include "app/sources/eds_session.h"

#include <QApplication>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace HourwardApp {

namespace {

// Qt cannot change its platform inside a running process: the copy that ran without a display
// becomes a new image of the program in the found display's environment, same process (so the
// service manager's unit keeps tracking it), same arguments. Its state is saved and its name on
// the bus given up first; the new image claims the name again.
void replaceWithCopyIn(const QProcessEnvironment& environment, char** arguments) {
    std::vector<QByteArray> entries;
    for (const QString& entry : environment.toStringList())
        entries.push_back(entry.toLocal8Bit());
    std::vector<char*> pointers;
    for (QByteArray& entry : entries)
        pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    ::execve(program.constData(), arguments, pointers.data());
    std::fprintf(stderr, "Hourward could not restart itself on the display it found: %s\n",
                 std::strerror(errno));
}

// How the application's run ended, and the display it is to move to, if one was found.
struct DelegateRun {
    int status = 0;
    std::optional<QProcessEnvironment> movingTo;
};

// The application from its delegate's start to its end; the delegate, and the display watch of a
// start without a display, are gone on return.
DelegateRun runDelegate(SingleInstance& instance, const QVariantMap& startTokens,
                        QApplication& application, bool withoutDisplay) {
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
    // Without a display the model, the phone and the ledger run as ever; the watch finds the
    // display that comes, and the program moves there.
    DelegateRun ran;
    std::unique_ptr<DisplayWatch> watch;
    if (withoutDisplay) {
        instance.setWithoutDisplay(true);
        watch = std::make_unique<DisplayWatch>(DisplayChoice::startEnvironment());
        QObject::connect(&instance, &SingleInstance::displayOffered, watch.get(),
                         &DisplayWatch::offer);
        QObject::connect(watch.get(), &DisplayWatch::found, &application,
                         [&ran](const QProcessEnvironment& environment) {
                             ran.movingTo = environment;
                             QApplication::quit();
                         });
    }
    delegate.start();
    ran.status = QApplication::exec();
    delegate.stop();
    return ran;
}

} // namespace

int probeDisplay() {
    return DisplayChoice::probeStatus();
}

int run(int& argc, char** argv) {
    // Kept before Qt takes its own options out of them: a copy that moves to a display starts
    // with the same arguments.
    std::vector<QByteArray> originalArguments(argv, argv + argc);
    // Before the platform reads and clears them for a first window this start may never show.
    const QVariantMap startTokens = WindowActivation::platformDataAtStart();
    // Never a display that refuses the connection: Qt would abort inside its platform plugin.
    DisplayChoice::apply();
    const bool withoutDisplay = DisplayChoice::headless();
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
        // A copy that started before the session's display was up takes this launch's display.
        if (!withoutDisplay && SingleInstance::offerDisplay(DisplayWatch::displayOf(
                                   QProcessEnvironment::systemEnvironment()))) {
            std::fputs("Hourward was running without a display; it moves to this one.\n", stderr);
            return 0;
        }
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

    const DelegateRun ran = runDelegate(instance, startTokens, application, withoutDisplay);
    if (ran.movingTo) {
        instance.release();
        std::vector<char*> arguments;
        for (QByteArray& argument : originalArguments)
            arguments.push_back(argument.data());
        arguments.push_back(nullptr);
        replaceWithCopyIn(*ran.movingTo, arguments.data());
    }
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
        ::_exit(ran.status);
    }
    return ran.status;
}

} // namespace HourwardApp
