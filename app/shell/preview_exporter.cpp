#include "app/shell/preview_exporter.h"

#include "app/alert/canberra_sound.h"
#include "app/alert/screen_panels.h"
#include "app/alert/takeover_environment.h"
#include "app/alert/takeover_view.h"
#include "app/model/app_model.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <cstdio>

namespace PreviewExporter {

namespace {

struct Picture {
    QString file;
    // The view as a QML document; empty for the takeover view, which comes from its own file.
    QByteArray view;
    QSize size;
    bool dark;
};

const QByteArray kAgenda = "import Hourward.Dashboard\nAgendaView {}\n";

// In the order they are written: the agenda wide then narrow in each appearance, then the other
// screens in the dark one.
QList<Picture> pictures() {
    QList<Picture> list;
    for (const bool dark : {false, true}) {
        const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
        list.append({QStringLiteral("agenda-%1.png").arg(appearance), kAgenda, {830, 800}, dark});
        list.append(
            {QStringLiteral("agenda-narrow-%1.png").arg(appearance), kAgenda, {600, 740}, dark});
    }
    list.append({QStringLiteral("sidebar.png"),
                 "import Hourward.Dashboard\nSidebarView {}\n",
                 {224, 800},
                 true});
    list.append({QStringLiteral("settings.png"),
                 "import Hourward.Settings\nSettingsView {}\n",
                 {650, 1000},
                 true});
    list.append({QStringLiteral("dashboard.png"),
                 "import Hourward.Dashboard\nDashboard {}\n",
                 {1100, 780},
                 true});
    list.append({QStringLiteral("calendar-events.png"),
                 "import Hourward.Dashboard\nAgendaView { browse: true }\n",
                 {650, 850},
                 true});
    list.append({QStringLiteral("add-meeting.png"),
                 "import Hourward.Dashboard\nAddMeetingSheet {}\n",
                 {550, 520},
                 true});
    list.append({QStringLiteral("takeover.png"), {}, {1440, 900}, true});
    list.append({QStringLiteral("takeover-compact.png"), {}, {1024, 600}, true});
    return list;
}

// A link-less meeting two hours from now: listed among the calendar events, never alerting.
Meeting weeklyPlanning(double now) {
    return Meeting{QStringLiteral("preview-2"),
                   QStringLiteral("Weekly planning"),
                   now + 7200,
                   now + 9000,
                   QStringLiteral("Work"),
                   std::nullopt,
                   QStringLiteral("mac"),
                   false,
                   false};
}

// Everything an export reads, kept apart from the user's: settings in a temporary folder, an
// empty keyring in memory, and a preview model that reads, saves and sends nothing. Views made
// from QML meanwhile find this model and these settings.
class PreviewWorld {
public:
    PreviewWorld() {
        AppServices services;
        services.clock = std::make_unique<SystemClock>();
        services.settings = std::make_unique<Settings>(settingsFile());
        services.secrets = SecretStore::inMemory();
        services.panels = std::make_unique<ScreenPanels>(m_clock);
        services.sound = std::make_unique<CanberraSound>();
        services.ledgerPath = m_state.filePath(QStringLiteral("acknowledgments.json"));
        m_model = std::make_unique<AppModel>(std::move(services), true);
        m_model->showSyntheticState({{QStringLiteral("preview-work"), QStringLiteral("Work"),
                                      QStringLiteral("Work account")}},
                                    weeklyPlanning(m_clock.now()));
        AppModel::setInstance(m_model.get());
    }
    ~PreviewWorld() { AppModel::setInstance(nullptr); }
    PreviewWorld(const PreviewWorld&) = delete;
    PreviewWorld& operator=(const PreviewWorld&) = delete;

    [[nodiscard]] const AppModel& model() const { return *m_model; }
    [[nodiscard]] TakeoverEnvironment& takeover() { return m_takeover; }

private:
    [[nodiscard]] QString settingsFile() const {
        return m_state.filePath(QStringLiteral("settings.conf"));
    }

    QTemporaryDir m_state;
    SystemClock m_clock;
    // Links open nothing; the pictures show the still frame.
    TakeoverEnvironment m_takeover{m_clock, [](const QUrl&) { return false; }, true};
    std::unique_ptr<AppModel> m_model;
};

const char* const kUrlBase = "qrc:/preview/";

} // namespace

QString PreviewError::typeName() const {
    return std::holds_alternative<FolderError>(cause) ? QStringLiteral("FolderError")
                                                      : QStringLiteral("RenderError");
}

QString PreviewError::description() const {
    if (std::holds_alternative<FolderError>(cause))
        return path + QStringLiteral(": the folder could not be created");
    switch (std::get<RenderError>(cause)) {
    case RenderError::viewFailed:
        return path + QStringLiteral(": the view could not be created: ") + details;
    case RenderError::noImage:
        return path + QStringLiteral(": the view produced no picture");
    case RenderError::encodeFailed:
        return path + QStringLiteral(": the picture could not be encoded as PNG");
    case RenderError::writeFailed:
        break;
    }
    return path + QStringLiteral(": the file could not be written");
}

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    OffscreenRender::useSoftwareRendering();
    return std::make_unique<QGuiApplication>(argc, argv);
}

QCoro::Task<Result<Done, PreviewError>> exportTo(QString folder) {
    const QDir out(QDir::current().absoluteFilePath(folder));
    if (!QDir().mkpath(out.path()))
        co_return PreviewError{out.path(), FolderError::notCreated, {}};

    PreviewWorld world;
    // The takeover shows the first meeting that would alert; the preview model always has one.
    const QVariantMap takeover =
        TakeoverView::properties(world.model().meetings().constFirst(), world.takeover());
    QQmlEngine engine;
    const QList<Picture> all = pictures();
    for (const Picture& picture : all) {
        const QString file = out.filePath(picture.file);
        QQmlComponent component(&engine);
        QVariantMap properties;
        if (picture.view.isEmpty()) {
            component.loadUrl(TakeoverView::source());
            properties = takeover;
        } else {
            component.setData(picture.view, QUrl(kUrlBase + picture.file));
        }
        // Named rather than temporary: GCC 12 mishandles temporaries inside a co_await expression.
        QCoro::Task<Result<Done, RenderError>> rendering = OffscreenRender::render(
            component, std::move(properties), picture.size, picture.dark, file);
        const Result<Done, RenderError> written = co_await rendering;
        if (!written)
            co_return PreviewError{file, written.error(), component.errorString().trimmed()};
    }
    co_return Done{};
}

QCoro::Task<std::optional<QString>> exportForCommandLine(QString folder) {
    const Result<Done, PreviewError> exported = co_await exportTo(std::move(folder));
    if (exported)
        co_return std::nullopt;
    std::fprintf(stderr, "%s\n", qPrintable(exported.error().description()));
    co_return exported.error().typeName();
}

} // namespace PreviewExporter
