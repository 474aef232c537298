// How long reading the data server's calendars holds up the main thread. Fills the data server's
// local calendar with 2,000 meetings in the coming 14 days, then reads them through the reader
// while a 1 ms timer on the main thread records the longest gap between its ticks.
//
//   scripts/with-eds build/bench/eds_calendar_bench
#include "app/platform/settings.h"
#include "app/sources/eds_calendar_reader.h"
#include "core/clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <libecal/libecal.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int kEvents = 2000;
constexpr int kBatch = 200;
constexpr int kRounds = 3;

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using ObjectPtr = std::unique_ptr<T, GObjectUnref>;

QByteArray utc(double seconds) {
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone::utc())
        .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
        .toLatin1();
}

// The data server's local calendar, filled with the meetings; false when it cannot be.
bool fill(double now) {
    const ObjectPtr<ESourceRegistry> registry(e_source_registry_new_sync(nullptr, nullptr));
    if (!registry)
        return false;
    const ObjectPtr<ESource> source(e_source_registry_ref_default_calendar(registry.get()));
    if (!source)
        return false;
    const ObjectPtr<EClient> client(e_cal_client_connect_sync(
        source.get(), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 60, nullptr, nullptr));
    if (!client)
        return false;
    for (int first = 0; first < kEvents; first += kBatch) {
        GSList* batch = nullptr;
        for (int i = first; i < first + kBatch; ++i) {
            // Spread over the window, a few minutes apart.
            const double start = now + 600 + i * 600;
            const QByteArray text = "BEGIN:VEVENT\r\nUID:bench-" + QByteArray::number(i) +
                                    "\r\nDTSTAMP:" + utc(now) + "\r\nDTSTART:" + utc(start) +
                                    "\r\nDTEND:" + utc(start + 1800) + "\r\nSUMMARY:Meeting " +
                                    QByteArray::number(i) + "\r\nLOCATION:https://zoom.us/j/" +
                                    QByteArray::number(5550100000LL + i) + "\r\nEND:VEVENT\r\n";
            batch = g_slist_prepend(batch, i_cal_component_new_from_string(text.constData()));
        }
        const bool saved =
            e_cal_client_create_objects_sync(E_CAL_CLIENT(client.get()), batch,
                                             E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr, nullptr);
        g_slist_free_full(batch, g_object_unref);
        if (!saved)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Settings settings(dir.path() + QStringLiteral("/settings.conf"));
    const SystemClock clock;
    if (!fill(clock.now())) {
        std::fprintf(stderr, "eds_calendar_bench: the data server could not be filled; run it "
                             "under scripts/with-eds\n");
        return 1;
    }

    EdsCalendarReader reader(settings, clock);
    QElapsedTimer sinceTick;
    qint64 longestStallNs = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStallNs = std::max(longestStallNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });

    for (int round = 1; round <= kRounds; ++round) {
        longestStallNs = 0;
        std::optional<CalendarRead> seen;
        QElapsedTimer took;
        took.start();
        sinceTick.start();
        ticker.start();
        auto drive = [&]() -> QCoro::Task<> {
            seen = co_await reader.read(clock.now());
            app.quit();
        };
        const QCoro::Task<> driving = drive();
        if (!seen)
            app.exec();
        // The stretch after the last tick: the reader taking over the answer.
        longestStallNs = std::max(longestStallNs, sinceTick.nsecsElapsed());
        ticker.stop();
        std::printf("eds read %d: %lld meetings in %.1f ms; main thread held at most %.2f ms at "
                    "a time (target 20 ms)\n",
                    round, static_cast<long long>(seen->events.size()),
                    double(took.nsecsElapsed()) / 1e6, double(longestStallNs) / 1e6);
    }
    return 0;
}
