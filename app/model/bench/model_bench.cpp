// Main-thread cost of the model's two cycles at a thousand meetings: one refresh (the sources
// answer at once; without a server, and with the user's server on loopback) and one pass of the
// alert cycle.

#include "app/model/app_model.h"
#include "https_test_server.h"
#include "model_fakes.h"
#include "test_certificates.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>

namespace {

constexpr double kNow = 1'900'000'000;
constexpr int kMeetings = 1000;

// A thousand upcoming meetings, every other one with a video link, all further away than the
// phone window so the pass only decides.
QList<Meeting> upcoming() {
    QList<Meeting> meetings;
    for (int i = 0; i < kMeetings; ++i) {
        const double start = kNow + 600 + i * 60;
        meetings.append(Meeting{
            *Meeting::identity(QStringLiteral("bench-%1").arg(i), start),
            QStringLiteral("Meeting %1").arg(i), start, start + 1800, QStringLiteral("Work"),
            i % 2 ? std::optional<QString>(QStringLiteral("https://zoom.us/j/%1").arg(i))
                  : std::nullopt,
            QStringLiteral("fantastical"), false, false});
    }
    return meetings;
}

const QString kServerToken = QStringLiteral("bench-server-token-0123456789abcdef");

// The user's server on a thread of its own, so the measured thread does only the model's side of
// each request. It answers "state" with the same thousand meetings and accepts every upload.
class ServerThread {
public:
    explicit ServerThread(const TestCertificate& certificate) {
        QJsonObject health{{QStringLiteral("configured"), true},
                           {QStringLiteral("sources"), QJsonObject()},
                           {QStringLiteral("snapshotAge"), 5},
                           {QStringLiteral("delivery"), QStringLiteral("ok")},
                           {QStringLiteral("scheduler"), true},
                           {QStringLiteral("directSources"), 1}};
        const QByteArray stateBody =
            QJsonDocument(QJsonObject{{QStringLiteral("events"), Meeting::toJsonArray(upcoming())},
                                      {QStringLiteral("acknowledged"), QJsonArray()},
                                      {QStringLiteral("health"), health}})
                .toJson(QJsonDocument::Compact);
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                m_server = std::make_unique<HttpsTestServer>(
                    QList<QSslCertificate>{certificate.certificate}, certificate.key);
                m_server->respond([stateBody](const RecordedRequest& request) {
                    return request.target == "/state"
                               ? TestResponse::json(stateBody)
                               : TestResponse::json(QByteArray("{\"ok\":true}"));
                });
                m_url = m_server->url().toString();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread() {
        QThread* home = QCoreApplication::instance()->thread();
        QMetaObject::invokeMethod(
            &m_context,
            [this, home] {
                m_server.reset();
                m_context.moveToThread(home);
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    [[nodiscard]] const QString& url() const { return m_url; }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<HttpsTestServer> m_server;
    QString m_url;
};

// The loopback server with its certificate pinned.
struct Loopback {
    explicit Loopback(const QString& folder)
        : certificate(TestCertificates::selfSigned({QStringLiteral("hourward.test")})),
          pin(folder + QStringLiteral("/hourward-server.cer")), pins(writePin(pin, certificate)),
          server(certificate) {}

    static QStringList writePin(const QString& path, const TestCertificate& certificate) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(certificate.certificate.toDer()) < 0)
            qFatal("cannot write the pinned certificate");
        return {path};
    }

    TestCertificate certificate;
    QString pin;
    QStringList pins;
    ServerThread server;
};

// The calling thread's processor time in seconds.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Bench {
    QTemporaryDir folder;
    std::optional<Loopback> loopback;
    std::unique_ptr<AppModel> model;

    explicit Bench(bool withServer = false) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        AppServices services;
        services.clock = std::make_unique<ManualClock>(kNow);
        services.settings = std::make_unique<Settings>();
        if (withServer) {
            loopback.emplace(folder.path());
            services.settings->setServerURL(loopback->server.url());
            services.settings->setUploadMacSnapshot(true);
        }
        auto secrets = std::make_shared<SecretValues>();
        if (withServer)
            secrets->values.insert(QStringLiteral("server-token"), kServerToken);
        services.secrets = std::make_unique<FakeSecrets>(secrets);
        if (withServer)
            services.network =
                NetworkLink::internet(*services.clock, *services.settings, *services.secrets,
                                      Network::requestTimeout, loopback->pins);
        services.calendar = std::make_unique<FakeCalendar>();
        auto fantastical = std::make_unique<FakeFantastical>();
        fantastical->snapshot = FantasticalSnapshot{upcoming(), {}, 0, kNow, kNow};
        services.fantastical = std::move(fantastical);
        services.panels = std::make_unique<FakePanels>(std::make_shared<PanelLog>());
        services.sound = std::make_unique<FakeSound>(std::make_shared<int>(0));
        services.activity =
            std::make_unique<SystemActivity>(QDBusConnection(QStringLiteral("none")));
        services.wake = std::make_unique<SystemWake>(QDBusConnection(QStringLiteral("none")));
        services.ledgerPath = folder.filePath(QStringLiteral("acknowledgments.json"));
        services.tickInterval = std::chrono::hours(1);
        model = std::make_unique<AppModel>(std::move(services), false);
        if (!refreshToEnd())
            qFatal("the first refresh did not end");
    }

    // Without a server and with a source that answers at once, a refresh ends before it returns;
    // with the server it ends once its requests have been answered (or after ten seconds, which
    // answers false).
    bool refreshToEnd() {
        model->refresh();
        if (!model->isRefreshing())
            return true;
        QEventLoop loop;
        QObject::connect(model.get(), &AppModel::refreshFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(std::chrono::seconds(10), &loop, &QEventLoop::quit);
        loop.exec();
        return !model->isRefreshing();
    }
};

void BM_Refresh(benchmark::State& state) {
    Bench bench;
    for (auto _ : state)
        bench.model->refresh();
    state.counters["candidates"] = double(bench.model->calendarEvents().size());
    state.counters["scheduled"] = double(bench.model->scheduledMeetings().size());
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);

// The time reported is the processor time of the model's thread; "wall_ms" adds the waits for the
// server, during which that thread is free for the alert cycle and the views.
void BM_RefreshWithServer(benchmark::State& state) {
    Bench bench(/*withServer=*/true);
    // Figures of a run that failed over to the fallback would measure the wrong path.
    if (!bench.model->scheduleSynced()) {
        state.SkipWithError("the loopback server was not reached");
        return;
    }
    double wall = 0;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        const double busy = threadSeconds();
        if (!bench.refreshToEnd()) {
            state.SkipWithError("a refresh did not end within ten seconds");
            break;
        }
        state.SetIterationTime(threadSeconds() - busy);
        wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                    .count();
    }
    state.counters["wall_ms"] = benchmark::Counter(wall, benchmark::Counter::kAvgIterations);
    state.counters["candidates"] = double(bench.model->calendarEvents().size());
    state.counters["scheduled"] = double(bench.model->scheduledMeetings().size());
    state.counters["synced"] = bench.model->scheduleSynced() ? 1 : 0;
}
BENCHMARK(BM_RefreshWithServer)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Tick(benchmark::State& state) {
    Bench bench;
    for (auto _ : state)
        bench.model->tick();
    state.counters["scheduled"] = double(bench.model->scheduledMeetings().size());
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

// The first pass after a refresh works out afresh which meetings may alert.
void BM_TickAfterRefresh(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.model->refresh();
        state.ResumeTiming();
        bench.model->tick();
    }
}
BENCHMARK(BM_TickAfterRefresh)->Unit(benchmark::kMicrosecond);

} // namespace
