#pragma once

#include "app/keyring/secret_cache.h"
#include "app/shell/update_timers.h"
#include "app/shell/updater.h"
#include "core/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppModel;

// Everything the update manager reaches outside itself; tests hand in a fake updater, a manual
// clock and manual timers.
struct UpdateServices {
    // Builds the updater for `delegate`. `program` is the installed program's path and `relaunch`
    // replaces this process with it. Empty in a build without an update backend.
    std::function<std::unique_ptr<Updater>(UpdaterDelegate& delegate, const QString& program,
                                           std::function<void()> relaunch)>
        makeUpdater;
    std::shared_ptr<const Clock> clock;
    std::unique_ptr<UpdateTimers> timers;
    // Replaces this process with `program` started with `arguments`; returns only on failure.
    std::function<void(const QString& program, const QStringList& arguments)> execute;
    // The accounts of the keyring's saves under way, which the restart waits for.
    std::function<QStringList()> keyringWritesUnderWay = &SecretCache::writesUnderWay;
    // Why the program now at the path must not be started; absent when it may.
    std::function<std::optional<QString>(const QString& program)> checkCandidate;
    // A desktop notification; `install`, when set, is offered as its "Install" button.
    std::function<void(const QString& summary, const QString& body, std::function<void()> install)>
        notify;
    // The running program's path; empty means the application's own.
    QString program;
    // The version texts; empty when the build carries none.
    QString version;
    QString buildNumber;

    // The wall clock, the event loop's timers, this build's backend and version.
    [[nodiscard]] static UpdateServices system();
};

// Starts the updater once at launch, mirrors its preferences and its can-check flag for the
// settings screen and the tray menu, and answers its questions so that no update check,
// installation or relaunch happens while a meeting needs the user's attention.
//
// Main thread only. Holds the model weakly: with the model gone, update work always waits.
class UpdateManager : public QObject, public UpdaterDelegate {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY
                   automaticallyChecksChanged)
    Q_PROPERTY(bool automaticallyDownloads READ automaticallyDownloads WRITE
                   setAutomaticallyDownloads NOTIFY automaticallyDownloadsChanged)
    Q_PROPERTY(QString versionDescription READ versionDescription CONSTANT)
    // Where the last check the user started stands, for the settings card: empty before any.
    Q_PROPERTY(QString checkStatus READ checkStatus NOTIFY checkStatusChanged)
    // The version that check found, waiting for "Install"; empty otherwise.
    Q_PROPERTY(QString availableVersion READ availableVersion NOTIFY checkStatusChanged)

public:
    // Retries of a deferred installation or relaunch.
    static constexpr std::chrono::milliseconds retryInterval{15000};

    explicit UpdateManager(UpdateServices services, QObject* parent = nullptr);
    ~UpdateManager() override;

    // Creates and starts the updater, once: not in a "--preview" run (among `arguments`, the
    // process arguments with the program first), nor in a build without an update backend. A
    // failure to start leaves a notice on the model; reminders run on.
    void start(AppModel* model, const QStringList& arguments);

    // A check now, started by the user in the settings screen: it ends with a `checkStatus`
    // whatever happens, a failure included.
    Q_INVOKABLE void checkForUpdates();
    // The same from the tray menu, where the window may be closed: the answer also comes as a
    // desktop notification.
    void checkForUpdatesFromTray();
    // Installs what the last check found; the user pressed "Install".
    Q_INVOKABLE void installUpdate();
    [[nodiscard]] const QString& checkStatus() const { return m_checkStatus; }
    [[nodiscard]] const QString& availableVersion() const { return m_availableVersion; }

    [[nodiscard]] bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    [[nodiscard]] bool automaticallyChecks() const { return m_automaticallyChecks; }
    void setAutomaticallyChecks(bool checks);
    [[nodiscard]] bool automaticallyDownloads() const { return m_automaticallyDownloads; }
    void setAutomaticallyDownloads(bool downloads);
    // "Version 1.4 (27)"; "Development" and "0" stand in for missing texts.
    [[nodiscard]] QString versionDescription() const;

    // Present once `start` created the updater.
    [[nodiscard]] Updater* controller() const { return m_controller.get(); }
    [[nodiscard]] bool hasPendingInstallation() const { return m_install.timer != nullptr; }
    [[nodiscard]] bool hasPendingRelaunch() const { return m_relaunch.timer != nullptr; }

    // ---- Answers to the updater ----
    [[nodiscard]] std::optional<QString> mayPerformUpdateCheck() override;
    [[nodiscard]] bool shouldPostponeRelaunch(std::function<void()> resume) override;
    [[nodiscard]] bool willInstallUpdateOnQuit(std::function<void()> installNow) override;

    static const QString refusalText;
    static const QString startFailureNotice;
    static const QString checkingText;
    static const QString upToDateText;
    static const QString unavailableText;
    static const QString candidateRefusedNotice;

Q_SIGNALS:
    void checkStatusChanged();
    void canCheckForUpdatesChanged();
    void automaticallyChecksChanged();
    void automaticallyDownloadsChanged();

private:
    [[nodiscard]] bool meetingNeedsAttention() const;
    // An action waiting for no meeting to need attention. An installation and a restart wait in
    // slots of their own, so that one never replaces the other.
    struct Deferred {
        std::unique_ptr<UpdateTimer> timer;
        std::function<void()> action;
    };
    // Runs `action` at the first retry, 15 seconds apart, at which no meeting needs attention.
    // Replaces what waited in the same slot.
    void defer(Deferred& slot, std::function<void()> action);
    void retry(Deferred& slot);
    void checkFinished(const UpdateCheckResult& result);
    void setCheckStatus(const QString& status, const QString& version = {});
    void copyCanCheckForUpdates();
    void startUpdater();
    // Saves what must survive, closes the panels and becomes the installed program again.
    void relaunch();
    void showMessage(const QString& text);

    UpdateServices m_services;
    std::unique_ptr<Updater> m_controller;
    Deferred m_install;
    Deferred m_relaunch;
    QString m_checkStatus;
    QString m_availableVersion;
    // The running check was started from the tray: its answer is also a notification.
    bool m_notifyResult = false;
    QPointer<AppModel> m_model;
    QString m_program;
    QStringList m_arguments;
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecks = true;
    bool m_automaticallyDownloads = true;
};
