// Lateness of the alert cycle under real conditions: the model with a pass every second, the local
// calendar store at 10,000 event files (a quarter of them repeating) and a keyring whose every
// answer takes 5 s (a Secret Service that never answers, given up at the read limit), running for
// a minute through its refreshes. Prints the worst and the 99th-percentile delay of a pass behind
// its schedule, the main thread's longest stall, and the CPU of a refresh of the unchanged store.
//
// Run under scripts/with-keyring --no-keyring (a private bus); the program starts the silent
// service itself. An optional argument sets the run's length in seconds.

#include "app/model/app_model.h"
#include "app/sources/calendar_file_reader.h"
#include "model_fakes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kFiles = 10000;
constexpr int kStallProbeMs = 5;

double cpuMs(clockid_t which) {
    timespec spent{};
    clock_gettime(which, &spent);
    return double(spent.tv_sec) * 1e3 + double(spent.tv_nsec) / 1e6;
}

QByteArray utc(double seconds) {
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC)
        .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
        .toLatin1();
}

// One vdir of event files around `now`: single meetings from half a year back to half a year
// ahead, and every fourth file a weekly series begun years ago. A few start within the
// next minutes, so the screen alert and the phone window come up during the run.
void writeStore(const QString& folder, double now) {
    QDir().mkpath(folder);
    QFile name(folder + QStringLiteral("/displayname"));
    if (name.open(QIODevice::WriteOnly))
        name.write("Work\n");
    for (int i = 0; i < kFiles; ++i) {
        QByteArray body;
        if (i % 4 == 0) {
            // Years of history: most series ended long ago; one in five still runs weekly.
            const double first = now - 3 * 365 * 86400.0 + (i % 97) * 3600.0;
            body = "DTSTART:" + utc(first) + "\r\nDURATION:PT30M\r\nRRULE:FREQ=WEEKLY" +
                   (i % 20 == 0 ? QByteArray() : ";UNTIL=" + utc(now - 400 * 86400.0)) + "\r\n";
        } else {
            const double start =
                i < 8 ? now + 45 + i * 60 : now + ((i * 7919) % 365 - 182) * 86400.0;
            body = "DTSTART:" + utc(start) + "\r\nDURATION:PT45M\r\n";
        }
        QFile out(folder + QStringLiteral("/event-%1.ics").arg(i));
        if (!out.open(QIODevice::WriteOnly))
            continue;
        out.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hourward bench//EN\r\n"
                  "BEGIN:VEVENT\r\nUID:bench-" +
                  QByteArray::number(i) + "\r\nSUMMARY:Meeting " + QByteArray::number(i) +
                  "\r\nLOCATION:https://zoom.us/j/" + QByteArray::number(100000 + i) + "\r\n" +
                  body + "END:VEVENT\r\nEND:VCALENDAR\r\n");
    }
}

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(share * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;

    QProcess silentKeyring;
    silentKeyring.start(QStringLiteral(STUCK_SERVICE), {});
    if (!silentKeyring.waitForReadyRead(10000) || silentKeyring.readLine().trimmed() != "ready") {
        std::fprintf(stderr, "the silent Secret Service did not start (run under with-keyring)\n");
        return 1;
    }

    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       home.filePath(QStringLiteral("settings")));
    SystemClock wall;
    const QString store = home.filePath(QStringLiteral("calendars/work"));
    QElapsedTimer writing;
    writing.start();
    writeStore(store, wall.now());
    std::printf("store: %d files written in %lld ms\n", kFiles, qint64(writing.elapsed()));

    AppServices services;
    services.clock = std::make_unique<SystemClock>();
    services.settings = std::make_unique<Settings>();
    services.settings->setCalendarRoots({store});
    services.secrets = SecretStore::keyring();
    services.calendar = std::make_unique<CalendarFileReader>(*services.settings, *services.clock);
    auto fantastical = std::make_unique<FakeFantastical>();
    services.fantastical = std::move(fantastical);
    services.network =
        NetworkLink::internet(*services.clock, *services.settings, *services.secrets);
    services.panels = std::make_unique<FakePanels>(std::make_shared<PanelLog>());
    services.sound = std::make_unique<FakeSound>(std::make_shared<int>(0));
    services.activity = std::make_unique<SystemActivity>(QDBusConnection(QStringLiteral("none")));
    services.wake = std::make_unique<SystemWake>(QDBusConnection(QStringLiteral("none")));
    services.ledgerPath = home.filePath(QStringLiteral("acknowledgments.json"));
    // The passes are driven below at the production interval, so that each one's delay is seen.
    services.tickInterval = std::chrono::hours(24);
    AppModel model(std::move(services), false);

    int refreshes = 0;
    QObject::connect(&model, &AppModel::refreshFinished, [&] { ++refreshes; });

    QElapsedTimer clock;
    clock.start();
    std::vector<double> tickDelays;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1000);
    // Each pass is due a second after the one before it.
    double lastPass = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double at = double(clock.nsecsElapsed()) / 1e6;
        tickDelays.push_back(std::max(0.0, at - lastPass - 1000.0));
        lastPass = at;
        model.tick();
    });

    double longestStall = 0;
    qint64 lastProbe = clock.nsecsElapsed();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(kStallProbeMs);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 at = clock.nsecsElapsed();
        longestStall = std::max(longestStall, double(at - lastProbe) / 1e6 - kStallProbeMs);
        lastProbe = at;
    });

    tick.start();
    probe.start();
    QTimer::singleShot(seconds * 1000 + 500, &app, &QCoreApplication::quit);
    app.exec();
    tick.stop();
    probe.stop();

    // A refresh of the unchanged store, by itself: the CPU of every thread of the process, and
    // of the main thread alone.
    std::vector<double> refreshCpu;
    std::vector<double> mainThreadCpu;
    for (int i = 0; i < 3; ++i) {
        const double before = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const double mainBefore = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        // An event loop that sleeps while the worker reads: polling for the end would spend the
        // main thread's time that is being measured.
        QEventLoop waiting;
        QObject::connect(&model, &AppModel::refreshFinished, &waiting, &QEventLoop::quit);
        model.refresh();
        if (model.isRefreshing())
            waiting.exec();
        refreshCpu.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - before);
        mainThreadCpu.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - mainBefore);
    }

    std::printf("run: %d s, %zu passes, %d refreshes, %lld meetings scheduled\n", seconds,
                tickDelays.size(), refreshes, qint64(model.scheduledMeetings().size()));
    std::printf("pass delay behind schedule: worst %.1f ms, p99 %.1f ms, median %.1f ms\n",
                percentile(tickDelays, 1.0), percentile(tickDelays, 0.99),
                percentile(tickDelays, 0.5));
    std::printf("longest main-thread stall: %.1f ms\n", longestStall);
    std::printf("refresh of the unchanged store, process CPU: %.1f / %.1f / %.1f ms\n",
                refreshCpu[0], refreshCpu[1], refreshCpu[2]);
    std::printf("  of which the main thread: %.1f / %.1f / %.1f ms\n", mainThreadCpu[0],
                mainThreadCpu[1], mainThreadCpu[2]);
    silentKeyring.kill();
    silentKeyring.waitForFinished(5000);
    return 0;
}
