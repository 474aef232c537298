#pragma once

#include <QtGlobal>

struct stat;

// What a file or folder looked like when it was read. An edit, a replacement by rename or a copy
// over it changes at least one of these; for a folder, so does adding or removing an entry.
struct FileStamp {
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;

    bool operator==(const FileStamp&) const = default;

    static FileStamp of(const struct stat& info);
};
