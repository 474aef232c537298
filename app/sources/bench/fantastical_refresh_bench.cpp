// The steady refresh with Fantastical connected: the shipped reader program over a generated
// 20,000-item cache (see agendafetch's generated caches), read once, then read again the way the
// refresh cycle does while the cache stays unchanged, then once more after its write-ahead log
// grew. Prints the CPU time of each kind of read, this process and the reader program together.
// Run by hand: build/bench/fantastical_refresh_bench [ITEMS] [STEADY_READS]

#include "agendafetch/tests/generated_cache.h"
#include "app/platform/settings.h"
#include "app/sources/fantastical_read_reuse.h"
#include "app/sources/fantastical_reader.h"
#include "core/clock.h"
#include "testing/bounded_wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

double cpuSeconds() {
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Reads once and returns the CPU time it took, in milliseconds; -1 when the read failed.
double timedRead(FantasticalReadReuse& reuse, qsizetype& events) {
    const double before = cpuSeconds();
    const std::optional<FantasticalReader::ReadResult> result =
        awaitWithin(reuse.read({}), std::chrono::seconds(60));
    const double after = cpuSeconds();
    if (!result || !result->ok())
        return -1;
    events = result->value().events.size();
    return (after - before) * 1000;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? std::stoi(argv[1]) : 20'000;
    const int steadyReads = argc > 2 ? std::stoi(argv[2]) : 20;

    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Database"));
    QDir().mkpath(folder);
    const QString database = folder + QStringLiteral("/Fantastical-8.fcdata");
    {
        const auto cache = agendafetch::testing::generated_cache(
            {.items = items, .now = double(std::time(nullptr))});
        std::filesystem::copy_file(cache->path(), database.toStdString());
    }
    Settings settings(home.filePath(QStringLiteral("settings.conf")));
    settings.setFantasticalFolderBookmark(folder.toUtf8());
    SystemClock clock;
    FantasticalReadReuse reuse(settings, clock, [&settings](QStringList excluded) {
        return FantasticalReader::read(settings, std::move(excluded));
    });

    qsizetype events = 0;
    const double first = timedRead(reuse, events);
    if (first < 0) {
        std::fprintf(stderr, "the reader program failed on the generated cache\n");
        return 1;
    }
    std::printf("cache of %d items, %lld meetings in the window\n", items,
                static_cast<long long>(events));
    std::printf("first read:                  %8.1f ms CPU\n", first);

    double steady = 0;
    for (int i = 0; i < steadyReads; ++i)
        steady += timedRead(reuse, events);
    std::printf("unchanged cache, per refresh: %8.3f ms CPU (mean of %d)\n", steady / steadyReads,
                steadyReads);

    QFile wal(database + QStringLiteral("-wal"));
    if (!wal.open(QIODevice::WriteOnly) || wal.write("") != 0)
        return 1;
    wal.close();
    std::printf("after the log changed:       %8.1f ms CPU\n", timedRead(reuse, events));
    return 0;
}
