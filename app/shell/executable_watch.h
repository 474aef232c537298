#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

// Notices when the program at a path is replaced on disk, by whatever tool: package managers
// write the new file beside the old one and rename it over, which a watch on the file alone
// loses, so the folder is watched too.
class ExecutableWatch : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultSettleTime{2000};

    // A change counts once the file has stayed the same, and executable, for `settleTime`: a
    // program still being written is never reported.
    explicit ExecutableWatch(QString path, std::chrono::milliseconds settleTime = defaultSettleTime,
                             QObject* parent = nullptr);

    [[nodiscard]] const QString& path() const { return m_path; }

Q_SIGNALS:
    // A different executable file now stands at the path.
    void replaced();

private:
    // What tells one file at the path from another: device, inode, size and modification time.
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };
    [[nodiscard]] std::optional<Identity> identity() const;
    void changed();
    void settled();

    QString m_path;
    std::optional<Identity> m_current;
    std::optional<Identity> m_candidate;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};
