/*
 * Reports a replaced program file once the change has settled. File and folder events both lead to
 * changed(), which records the file's identity and starts the timer; settled() then compares a
 * fresh identity with the recorded one, and emits replaced() when they agree and differ from
 * m_current.
 */
#include "app/shell/executable_watch.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <utility>

ExecutableWatch::ExecutableWatch(QString path, std::chrono::milliseconds settleTime,
                                 QObject* parent)
    : QObject(parent), m_path(std::move(path)) {
    m_current = identity();
    m_watcher.addPath(m_path);
    m_watcher.addPath(QFileInfo(m_path).absolutePath());
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &ExecutableWatch::changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ExecutableWatch::changed);
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleTime);
    connect(&m_settle, &QTimer::timeout, this, &ExecutableWatch::settled);
}

std::optional<ExecutableWatch::Identity> ExecutableWatch::identity() const {
    struct stat status {};
    if (::stat(QFile::encodeName(m_path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return Identity{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                    qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

void ExecutableWatch::changed() {
    // A rename over the file ends the watch on the old one.
    if (!m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
    m_candidate = identity();
    // Starting a running timer restarts it, so a burst of events leads to one check, a full settle
    // time after the last of them.
    m_settle.start();
}

void ExecutableWatch::settled() {
    const std::optional<Identity> now = identity();
    if (now != m_candidate) {
        // Still changing: look again once it has been quiet for a while.
        m_candidate = now;
        m_settle.start();
        return;
    }
    // A missing file, a file that is not executable, or the one already known, for instance after
    // an unrelated change in the folder, ends the check silently.
    if (!now || *now == m_current || !QFileInfo(m_path).isExecutable())
        return;
    m_current = now;
    Q_EMIT replaced();
}
