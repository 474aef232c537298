// Figures for a calendar by address of 20,000 events over ten years: the fetch every five minutes
// of the unchanged feed (a 304), the fetch and reading of a changed one, and how late the main
// thread's ticks run meanwhile. The HTTPS server runs on a thread of its own, whose CPU time is
// left out of the client's.
//
//   build/bench/feed_bench [EVENTS] [STEADY_FETCHES]
#include "app/platform/settings.h"
#include "app/sources/feed_calendar_reader.h"
#include "calendar/feeds/calendar_feeds.h"
#include "calendar/feeds/feed_reading.h"
#include "core/clock.h"
#include "feed_samples.h"
#include "feed_test_server.h"
#include "testing/bounded_wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <pthread.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <time.h>

namespace {

using namespace std::chrono_literals;

// Takes any CPU clock, of the process or of one thread; 2 s and 500,000,000 ns give 2.5.
double cpuSeconds(clockid_t clock) {
    timespec at{};
    clock_gettime(clock, &at);
    return double(at.tv_sec) + double(at.tv_nsec) / 1e9;
}

// Linux gives ru_maxrss in KiB, hence the division. It is the highest value since the process
// began and never falls, so a step's share shows only as a rise over the figure before it. The
// server thread's memory is included.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// The feed's server on its own thread: answers 304 to the current ETag, else the body.
class ServerThread : public QThread {
public:
    explicit ServerThread(QByteArray body) : m_body(std::move(body)) {}

    // Waits until `run` has built the server and set m_cpu and m_context, so `cpu` and `setBody`
    // may be used once this returns. The future can be taken only once, so call this once per
    // object.
    QUrl start() {
        QThread::start();
        return m_url.get_future().get();
    }
    // The change is queued to the server's thread through m_context, so after the start only that
    // thread touches m_body and m_version and they need no lock. It returns before the new body is
    // in place, and must be called while the server's event loop runs.
    void setBody(QByteArray body) {
        QMetaObject::invokeMethod(m_context, [this, body] {
            m_body = body;
            ++m_version;
        });
    }
    double cpu() const { return cpuSeconds(m_cpu.load()); }

protected:
    // The server and the context are created here, not in the constructor, so that they belong to
    // this thread and its event loop serves them.
    void run() override {
        clockid_t clock{};
        pthread_getcpuclockid(pthread_self(), &clock);
        m_cpu = clock;
        FeedTestServer server;
        QObject context;
        m_context = &context;
        server.server->respond([this](const RecordedRequest& request) {
            // Version 1 gives the tag "v1" in quotes. After one setBody it is "v2", so a client
            // still sending "v1" gets the whole body.
            const QByteArray tag = "\"v" + QByteArray::number(m_version) + '"';
            if (request.header("If-None-Match") == tag)
                return TestResponse{304, {}, {{"ETag", tag}}};
            return calendarResponse(m_body, {{"ETag", tag}});
        });
        // Comes last because it releases the thread waiting in `start`, which may then use
        // everything set above.
        m_url.set_value(server.url(QStringLiteral("/feed.ics")));
        exec();
    }

private:
    QByteArray m_body;
    int m_version = 1;
    std::promise<QUrl> m_url;
    std::atomic<clockid_t> m_cpu{};
    // Points at a local of `run`, so it is valid only until the event loop ends.
    QObject* m_context = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int events = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int steady = argc > 2 ? std::atoi(argv[2]) : 50;
    QTemporaryDir folder;
    const SystemClock clock;
    // Taken once, so both generated feeds and the reading window are built around the same moment.
    const double now = clock.now();

    const QByteArray body = FeedSamples::large(now, events);
    std::printf("feed: %d events, %.1f MB\n", events, double(body.size()) / 1e6);
    ServerThread server(body);
    const QUrl url = server.start();
    const FeedSubscription feed{QStringLiteral("Bench"), url};

    clockid_t mainClock{};
    pthread_getcpuclockid(pthread_self(), &mainClock);
    // The server shares the process, so its thread's time is taken off: 5.0 s in all with 1.2 s in
    // the server leaves 3.8 s. Other threads of the client still count.
    const auto clientCpu = [&] {
        return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - server.cpu();
    };

    CalendarFeeds feeds(folder.filePath(QStringLiteral("cache")), clock);
    feeds.setFeeds({feed});
    {
        const double cpu = clientCpu();
        QElapsedTimer wall;
        wall.start();
        const auto outcome = awaitWithin(feeds.fetchNow(feed), 120s);
        std::printf("first fetch: %s, %lld ms wall, %.1f ms CPU (client)\n",
                    outcome && outcome->kind == FeedFetch::Outcome::Kind::changed ? "changed"
                                                                                  : "FAILED",
                    wall.elapsed(), (clientCpu() - cpu) * 1000);
    }
    {
        // Noted before the read, because the peak afterwards also covers everything that came
        // earlier.
        const double peakBefore = peakMegabytes();
        // The read below runs on this thread, so the main thread's clock alone measures it.
        const double cpu = cpuSeconds(mainClock);
        QElapsedTimer wall;
        wall.start();
        // The window runs from two minutes ago to 15 days ahead, the bounds being in seconds.
        const FeedReading::Read read = FeedReading::read(
            *feeds.copyOf(feed), now - 120, now + 15 * 86400, {}, FeedFetch::defaultMaxBytes);
        std::printf("reading the copy: %d events, %lld meetings in the window, %lld ms wall, "
                    "%.1f ms CPU, peak %.1f MB (before %.1f MB)\n",
                    read.events, qlonglong(read.meetings.size()), wall.elapsed(),
                    (cpuSeconds(mainClock) - cpu) * 1000, peakMegabytes(), peakBefore);
    }
    {
        // Reuses the `feeds` object of the first fetch, so its connection can stay open from one
        // round to the next.
        double total = 0;
        double worst = 0;
        int unchanged = 0;
        for (int i = 0; i < steady; ++i) {
            const double cpu = clientCpu();
            const auto outcome = awaitWithin(feeds.fetchNow(feed), 60s);
            const double spent = clientCpu() - cpu;
            total += spent;
            worst = std::max(worst, spent);
            // Adds one only for a real "unchanged" answer. A failed fetch still adds its CPU time
            // to the total, so the average describes 304s only when this count equals `steady`.
            unchanged += outcome && outcome->kind == FeedFetch::Outcome::Kind::unchanged;
        }
        // The sums are in seconds: 50 fetches taking 0.1 s together print as 2.00 ms.
        std::printf("steady fetch (304) on an open connection, %d of %d unchanged: %.2f ms CPU "
                    "on average, %.2f ms at most (client)\n",
                    unchanged, steady, total / steady * 1000, worst * 1000);
    }
    {
        // Five minutes apart the server has closed the connection: each fetch shakes hands anew.
        double total = 0;
        int unchanged = 0;
        for (int i = 0; i < steady; ++i) {
            const double cpu = clientCpu();
            // A new object each round has no open connection. It shares the cache folder, the one
            // place it can learn the current ETag from, without which the server would send the
            // full body. Setting it up counts towards the CPU time; tearing it down does not.
            CalendarFeeds fresh(folder.filePath(QStringLiteral("cache")), clock);
            fresh.setFeeds({feed});
            const auto outcome = awaitWithin(fresh.fetchNow(feed), 60s);
            total += clientCpu() - cpu;
            unchanged += outcome && outcome->kind == FeedFetch::Outcome::Kind::unchanged;
        }
        std::printf("steady fetch (304) on a new connection, %d of %d unchanged: %.2f ms CPU on "
                    "average (client, TLS handshake included)\n",
                    unchanged, steady, total / steady * 1000);
    }
    {
        // The desktop's source over a changed feed: fetched, then read on a worker thread while a
        // tick every 10 ms on the main thread notes how late it runs.
        server.setBody(FeedSamples::large(now, events + 1));
        Settings settings(folder.filePath(QStringLiteral("settings.conf")));
        const QString list = QString::fromUtf8(FeedSubscriptions::encode({feed}));
        double latest = 0;
        QElapsedTimer since;
        since.start();
        qint64 last = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        // Lateness is the gap between two ticks less the 10 ms interval: a gap of 14 ms counts as
        // 4. The first tick only sets the base, so whatever passes before it is left out.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 at = since.nsecsElapsed();
            if (last != 0)
                latest = std::max(latest, double(at - last) / 1e6 - 10);
            last = at;
        });
        tick.start(10);
        const double cpu = clientCpu();
        // Given the same cache folder as above, so it begins with the copy already fetched, and
        // the feed list comes from memory.
        FeedCalendarReader reader(settings, clock, FeedListStore::inMemory(SecretAnswer::of(list)),
                                  folder.filePath(QStringLiteral("cache")));
        // The new copy holds one event more than the old one, which the reader starts from.
        runUntil(
            [&] {
                // Waiting for any view at all would end on the old copy. With the default 20,000
                // events only a count of 20,001 shows that the changed feed has been fetched and
                // read.
                const auto views = reader.feedViews();
                return !views.isEmpty() && views.first().events == events + 1;
            },
            120s);
        std::printf("changed feed through the desktop's source: %lld ms until read, %.1f ms CPU, "
                    "ticks at most %.1f ms late, peak %.1f MB\n",
                    since.elapsed(), (clientCpu() - cpu) * 1000, latest, peakMegabytes());
    }
    // `quit` ends the event loop, and `run` then destroys the server on its own thread. The wait
    // is needed because a QThread must not be destroyed while it still runs.
    server.quit();
    server.wait();
    return 0;
}
