// Writes the dashboard as PNG files for looking at the design:
//   render_dashboard OUTDIR
// For each of light and dark and each of a wide (1100×780) and the narrowest (820×540) window:
// the alert schedule, the calendar events, the add-meeting sheet over the window, and the
// schedule of a first start with no calendar source.
#include "app/model/app_model.h"
#include "app/ui/offscreen_render.h"
#include "model_fakes.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

// Thursday 2026-03-12, 09:48 UTC.
constexpr double now = 1'773'308'880;

// Builds one sample meeting; the length is in minutes here. Without a link the meeting appears
// among the calendar events but not on the schedule by itself.
Meeting event(const QString& uid, double start, double minutes, const QString& title,
              const QString& calendar, bool link) {
    Meeting m;
    // The id is derived from both uid and start. The result is dereferenced unchecked, so the
    // samples must use values for which an identity exists.
    m.id = *Meeting::identity(uid, start);
    m.title = title;
    m.start = start;
    m.end = start + minutes * 60;
    m.calendar = calendar;
    if (link)
        m.joinURL = QStringLiteral("https://zoom.us/j/5550100%1").arg(uid.size());
    m.source = QStringLiteral("fantastical");
    return m;
}

QList<Meeting> sampleWeek() {
    const double h = 3600;
    // The offsets put the standup at 09:55, close enough for ready to be offered, the design
    // review at 12:00 and the interview at 15:30. Planning and the dentist fall on Friday and the
    // last meeting on Sunday, so the pictures show several days, and the long title tests the
    // narrow window.
    return {
        event("standup", now + 7 * 60, 15, "Team standup", "Work", true),
        event("design", now + 2 * h + 12 * 60, 45, "Product design review with the platform team",
              "Work", true),
        event("lunch", now + 3 * h, 60, "Lunch with Priya", "Personal", false),
        event("interview", now + 5 * h + 42 * 60, 60, "Interview: senior engineer", "Hiring", true),
        event("planning", now + 24 * h, 90, "Quarterly planning", "Work", true),
        event("dentist", now + 26 * h + 30 * 60, 30, "Dentist", "Personal", false),
        event("one-on-one", now + 3 * 24 * h - 2 * h, 30, "One-on-one with Sam", "Work", true),
    };
}

// The name becomes part of the file name, and the properties are the values passed along for the
// dashboard when it is rendered.
struct Scene {
    const char* name;
    QVariantMap properties;
};

// Assembles a model from fakes and a fixed clock, so a picture doesn't depend on real calendars or
// the time of day. The folder receives the settings and the acknowledgements and must outlive the
// model.
std::unique_ptr<AppModel> makeModel(const QString& folder, bool connected) {
    AppServices services;
    services.clock = std::make_unique<ManualClock>(now);
    services.settings = std::make_unique<Settings>(folder + "/settings.conf");
    services.secrets = std::make_unique<FakeSecrets>(std::make_shared<SecretValues>());
    // The network link is built from the clock, settings and secrets, so those three have to exist
    // before this call.
    services.network =
        NetworkLink::internet(*services.clock, *services.settings, *services.secrets);
    auto calendar = std::make_unique<FakeCalendar>();
    calendar->grantOnRequest = false;
    services.calendar = std::move(calendar);
    auto fantastical = std::make_unique<FakeFantastical>();
    // Without a connection the fake keeps its default snapshot and calendar access is refused,
    // which gives the first-start state.
    if (connected) {
        fantastical->snapshot =
            FantasticalSnapshot{sampleWeek(),
                                {{"fantastical:work", "Work", "Fantastical"},
                                 {"fantastical:personal", "Personal", "Fantastical"},
                                 {"fantastical:hiring", "Hiring", "Fantastical"}},
                                0,
                                now,
                                now};
    }
    services.fantastical = std::move(fantastical);
    services.panels = std::make_unique<FakePanels>(std::make_shared<PanelLog>());
    services.sound = std::make_unique<FakeSound>(std::make_shared<int>(0));
    // No D-Bus connection is registered under this name, so the object is disconnected and signals
    // from the real desktop can't reach the model.
    services.activity = std::make_unique<SystemActivity>(QDBusConnection(QStringLiteral("none")));
    services.wake = std::make_unique<SystemWake>(QDBusConnection(QStringLiteral("none")));
    services.ledgerPath = folder + "/acknowledgments.json";
    // With an hour between ticks, no periodic update falls into a normal run.
    services.tickInterval = std::chrono::hours(1);
    return std::make_unique<AppModel>(std::move(services), false);
}

QCoro::Task<int> renderModel(const QString& outFolder, bool connected, const QList<Scene>& scenes) {
    // Declared before the model, so the folder is removed only after the model is destroyed.
    QTemporaryDir state;
    auto model = makeModel(state.path(), connected);
    // Rendering waits for the refresh, or the pictures could show an agenda that has not been read
    // yet.
    co_await qCoro(model.get(), &AppModel::refreshFinished);
    AppModel::setInstance(model.get());
    int status = 0;
    {
        // The inner block destroys the component and the engine while the model instance is still
        // set, as the QML reads from it.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import Hourward.Dashboard\nDashboard {}\n", QUrl("qrc:/render.qml"));
        struct Size {
            const char* name;
            QSize size;
        };
        for (const Scene& scene : scenes) {
            for (const Size& size : {Size{"wide", {1100, 780}}, Size{"narrow", {820, 540}}}) {
                for (const bool dark : {false, true}) {
                    // Gives names such as schedule-wide-light.png. The scene, size and mode
                    // together are unique, so no picture overwrites another.
                    const QString file = QDir(outFolder).filePath(
                        QStringLiteral("%1-%2-%3.png")
                            .arg(scene.name, size.name, dark ? "dark" : "light"));
                    const auto written = co_await OffscreenRender::render(
                        component, scene.properties, size.size, dark, file);
                    if (!written) {
                        std::fprintf(stderr, "render_dashboard: %s failed: %s\n", qPrintable(file),
                                     qPrintable(component.errorString()));
                        // A failed picture is remembered in the status, but the remaining ones are
                        // still written.
                        status = 1;
                    } else {
                        std::printf("%s\n", qPrintable(file));
                    }
                }
            }
        }
    }
    AppModel::setInstance(nullptr);
    co_return status;
}

// Built outside the coroutine: the compiler cannot keep these initialisers in a coroutine frame.
QList<Scene> connectedScenes() {
    // The first scene sets nothing because the dashboard opens on the alert schedule by itself.
    return {
        {"schedule", {}},
        {"events", {{"section", 1}}},
        {"sheet", {{"addingMeeting", true}}},
        {"settings", {{"section", 2}}},
    };
}

QList<Scene> firstStartScenes() {
    return {{"first-start", {}}};
}

// The folder is taken by value, so the coroutine keeps its own copy while it is suspended.
QCoro::Task<int> renderAll(QString folder) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "render_dashboard: cannot create %s\n", qPrintable(folder));
        co_return 1;
    }
    // The two runs follow one another because both set the single global model instance. The
    // second runs even if the first had failures, and the combined status is then still 1.
    int status = co_await renderModel(folder, true, connectedScenes());
    status |= co_await renderModel(folder, false, firstStartScenes());
    co_return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_dashboard OUTDIR\n");
        return 64;
    }
    // A platform chosen by the caller is respected. This and the settings below must come before
    // QGuiApplication is constructed, which reads them at start-up.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Clock times in the pictures are local times, so the zone is fixed to match the sample data.
    qputenv("TZ", "UTC");
    OffscreenRender::useSoftwareRendering();
    QGuiApplication app(argc, argv);
    // Pictures for comparing designs look the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Stays a failure unless the coroutine completes and stores its own result.
    int status = 1;
    // The work starts from within the event loop, since quit() has no effect before exec() is
    // running.
    QTimer::singleShot(0, [&] {
        // The lambda captures nothing, because the lambda object is gone once the coroutine first
        // suspends. Its parameters live on in the coroutine frame, and the reference points to
        // status, which main keeps until exec() returns.
        [](int& result, QString folder) -> QCoro::Task<> {
            result = co_await renderAll(std::move(folder));
            QCoreApplication::quit();
        }(status, QString::fromLocal8Bit(argv[1]));
    });
    app.exec();
    return status;
}
