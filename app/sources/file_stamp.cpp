/*
 * Reduces a stat result to a comparable stamp.
 */
#include "app/sources/file_stamp.h"

#include <sys/stat.h>

FileStamp FileStamp::of(const struct stat& info) {
    FileStamp stamp;
    stamp.size = info.st_size;
    // 5 s and 7 ns become 5,000,000,007.
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    stamp.inode = info.st_ino;
    stamp.device = info.st_dev;
    return stamp;
}
