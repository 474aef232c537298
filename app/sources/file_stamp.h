#pragma once

#include <QtGlobal>

#include <functional>

struct stat;

// What a file or folder looked like when it was read. An edit, a replacement by rename or a copy
// over it changes at least one of these; for a folder, so does adding or removing an entry. The
// change time is there for what the others miss: chmod and chown touch nothing else, and a sync
// tool that keeps the source's modification time (rsync -t, cp -p) cannot set it back.
struct FileStamp {
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;

    bool operator==(const FileStamp&) const = default;

    static FileStamp of(const struct stat& info);

    // How close to its own time a look may be and still be trusted while the stamp stays as it
    // is. Some file systems keep times in 2-second granules, a network server's clock may lag
    // ours, and a file rewritten at the same size within the same granule as a read keeps its
    // stamp: an answer taken that close to the stamp may already be out of date.
    static constexpr qint64 unsettledNs = qint64{5} * 1'000'000'000;
    // Whether what was read at `lookedAtNs` (wall clock) holds for as long as the stamp does.
    [[nodiscard]] bool settledAt(qint64 lookedAtNs) const;
};

// How the local store sees its files: the stamp of a `stat` answer and the wall clock. The
// defaults are the system's; a test stands in a file system with coarse times or a clock ahead.
struct FileStampSeam {
    std::function<FileStamp(const struct stat&)> stampOf = &FileStamp::of;
    std::function<qint64()> nowNs = &FileStampSeam::wallClockNs;

    static qint64 wallClockNs();
};
