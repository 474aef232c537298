#pragma once

#include "app/shell/executable_watch.h"
#include "app/shell/packagekit_transaction.h"
#include "app/shell/update_preferences.h"
#include "app/shell/updater.h"
#include "core/clock.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Updates the installed package through PackageKit: checks for a newer version of this one
// package, installs it with only-trusted transactions (on its own only when the user chose
// automatic installation; a check the user started waits for "Install"), and relaunches into the
// new program once it is on disk, whoever put it there. Every step first asks the delegate.
class PackageKitUpdater final : public Updater {
    Q_OBJECT

public:
    // The package this updater keeps current.
    static inline const QString packageName = QStringLiteral("hourward");
    // The package lists are refreshed at most this often, and only for scheduled checks.
    static constexpr double refreshInterval = 24 * 60 * 60;

    struct Options {
        // The bus PackageKit is on: the system bus, or a private one in tests.
        QDBusConnection bus;
        std::unique_ptr<UpdatePreferences> preferences;
        std::shared_ptr<const Clock> clock;
        // The installed program, watched for replacement.
        QString program;
        // Replaces this process with the installed program.
        std::function<void()> relaunch;
        // Scheduled checks: the first one after start, then every interval.
        std::chrono::milliseconds firstCheck = std::chrono::minutes(2);
        std::chrono::milliseconds checkInterval = std::chrono::hours(4);
        // How long the program must stay unchanged before a replacement counts.
        std::chrono::milliseconds settleTime = ExecutableWatch::defaultSettleTime;
        // How long one transaction may run: a check, or an installation with its download.
        std::chrono::milliseconds checkDeadline = std::chrono::minutes(5);
        std::chrono::milliseconds installDeadline = std::chrono::minutes(30);
    };

    PackageKitUpdater(UpdaterDelegate& delegate, Options options, QObject* parent = nullptr);
    ~PackageKitUpdater() override;

    [[nodiscard]] bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool checks) override;
    [[nodiscard]] bool automaticallyDownloadsUpdates() const override;
    void setAutomaticallyDownloadsUpdates(bool downloads) override;
    [[nodiscard]] bool canCheckForUpdates() const override;

    // Watches the program, then reaches the daemon and schedules the checks. False without the
    // daemon; a replaced program still leads to a relaunch.
    QCoro::Task<bool> startUpdater() override;
    void checkForUpdates() override;
    void installUpdate() override;

    enum class CheckKind { scheduled, userStarted };
    // One check, and the installation it leads to when the delegate lets it run at once.
    QCoro::Task<> check(CheckKind kind);

private:
    // Hands the installation to the delegate, or runs it at once when the delegate declines.
    void offerInstallation(const QString& packageID, bool userStarted);
    QCoro::Task<> install(QString packageID, bool interactive);
    // Ends a check the user started; scheduled checks report nothing.
    void report(bool userStarted, UpdateCheckResult result);
    void setBusy(bool busy);
    void scheduleChecks();
    void executableReplaced();

    UpdaterDelegate& m_delegate;
    Options m_options;
    std::unique_ptr<ExecutableWatch> m_watch;
    QTimer m_schedule;
    bool m_started = false;
    bool m_busy = false;
    bool m_relaunchWaiting = false;
    // The update the last check the user started found, waiting for "Install".
    std::optional<QString> m_found;
};
