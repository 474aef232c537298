/*
 * Turns stat answers and the system clock into nanoseconds since 1970 and decides whether a look
 * came long enough after a file's last change.
 */
#include "app/sources/file_stamp.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

namespace {

qint64 nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

FileStamp FileStamp::of(const struct stat& info) {
    FileStamp stamp;
    stamp.size = info.st_size;
    stamp.modifiedNs = nanoseconds(info.st_mtim);
    stamp.changedNs = nanoseconds(info.st_ctim);
    stamp.inode = info.st_ino;
    stamp.device = info.st_dev;
    return stamp;
}

bool FileStamp::settledAt(qint64 lookedAtNs) const {
    // The later of both times counts: if that is 100 s, a look at 105 s is not settled, one just
    // after is.
    return std::max(modifiedNs, changedNs) < lookedAtNs - unsettledNs;
}

qint64 FileStampSeam::wallClockNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}
