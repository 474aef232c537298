#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What an updater asks before it acts, so that no check, installation or restart happens while a
// meeting needs the user's attention. The update manager answers.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;

    // Absent: the check may run. Otherwise the check is cancelled and the text says why.
    [[nodiscard]] virtual std::optional<QString> mayPerformUpdateCheck() = 0;
    // True: the relaunch into the new version waits, and the delegate runs `resume` later to
    // perform it. False: relaunch now.
    [[nodiscard]] virtual bool shouldPostponeRelaunch(std::function<void()> resume) = 0;
    // True: the delegate takes charge of a ready update and runs `installNow` itself when it
    // chooses. False: the updater installs at once.
    [[nodiscard]] virtual bool willInstallUpdateOnQuit(std::function<void()> installNow) = 0;
};

// How a check the user started ended.
struct UpdateCheckResult {
    enum class Kind { upToDate, found, failed };
    Kind kind = Kind::upToDate;
    // found: the new version; failed: why, in words for the user.
    QString detail;
    bool operator==(const UpdateCheckResult&) const = default;
};

// A source of new versions of this program. It owns the storage of its two preferences.
class Updater : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool checks) = 0;
    [[nodiscard]] virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool downloads) = 0;

    // True when a check started by the user is possible now.
    [[nodiscard]] virtual bool canCheckForUpdates() const = 0;

    // Begins scheduled checking. False when updates cannot work on this system.
    virtual QCoro::Task<bool> startUpdater() = 0;
    // A check the user asked for. It ends with `checkFinished`, and installs nothing: an update
    // it finds waits for `installUpdate`.
    virtual void checkForUpdates() = 0;
    // Installs the update the last check found, once the user asked for it; an installation that
    // fails ends with `installFailed`, one that succeeds with the relaunch.
    virtual void installUpdate() = 0;

Q_SIGNALS:
    void checkFinished(const UpdateCheckResult& result);
    void installFailed(const QString& reason);
    void canCheckForUpdatesChanged();
    // Something the user should read about a check they started, such as why it was refused.
    void messageForUser(const QString& text);
};
