#include "app/shell/preview_exporter.h"

#include "app/alert/canberra_sound.h"
#include "app/alert/screen_panels.h"
#include "app/alert/takeover_environment.h"
#include "app/alert/takeover_view.h"
#include "app/model/app_model.h"
#include "core/meeting_source.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace PreviewExporter {

namespace {

// Which meeting a takeover picture shows: none for the other screens.
enum class Takeover { none, upcoming, started };

struct Picture {
    QString file;
    // The view as a QML document; empty for the takeover view, which comes from its own file.
    QByteArray view;
    QSize size;
    bool dark;
    Takeover takeover = Takeover::none;
    // Drawn over a model that has read nothing yet, as on the very first start.
    bool firstStart = false;
};

// Shared by the four agenda pictures, which differ only in size and appearance.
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
    list.append({QStringLiteral("takeover.png"), {}, {1440, 900}, true, Takeover::upcoming});
    list.append(
        {QStringLiteral("takeover-compact.png"), {}, {1024, 600}, true, Takeover::upcoming});
    return list;
}

const QByteArray kDashboard = "import Hourward.Dashboard\nDashboard {}\n";

// What a change to a view is looked at in besides: the whole window at its narrowest in both
// appearances, the window of a first start, and the takeover of a meeting already under way and
// on a portrait display, where its buttons stack.
QList<Picture> reviewPictures() {
    QList<Picture> list = pictures();
    list.append({QStringLiteral("dashboard-light.png"), kDashboard, {1100, 780}, false});
    for (const bool dark : {false, true}) {
        list.append({QStringLiteral("dashboard-narrow-%1.png")
                         .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")),
                     kDashboard,
                     {820, 540},
                     dark});
    }
    list.append({QStringLiteral("takeover-started.png"), {}, {1440, 900}, true, Takeover::started});
    list.append(
        {QStringLiteral("takeover-portrait.png"), {}, {720, 1280}, true, Takeover::upcoming});
    list.append({QStringLiteral("first-start.png"), kDashboard, {1100, 780}, true, {}, true});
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
                   QString(MeetingSource::mac),
                   false,
                   false};
}

// Everything an export reads, kept apart from the user's: settings in a temporary folder, an
// empty keyring in memory, and a preview model that reads, saves and sends nothing. Views made
// from QML meanwhile find this model and these settings.
class PreviewWorld {
public:
    explicit PreviewWorld(bool firstStart) {
        AppServices services;
        services.clock = std::make_unique<SystemClock>();
        services.settings = std::make_unique<Settings>(settingsFile());
        services.secrets = SecretStore::inMemory();
        services.panels = std::make_unique<ScreenPanels>(m_clock);
        services.sound = std::make_unique<CanberraSound>();
        services.ledgerPath = m_state.filePath(QStringLiteral("acknowledgments.json"));
        m_model = std::make_unique<AppModel>(std::move(services), true);
        if (!firstStart)
            m_model->showSyntheticState({{QStringLiteral("preview-work"), QStringLiteral("Work"),
                                          QStringLiteral("Work account")}},
                                        weeklyPlanning(m_clock.now()));
        AppModel::setInstance(m_model.get());
    }
    ~PreviewWorld() { AppModel::setInstance(nullptr); }
    PreviewWorld(const PreviewWorld&) = delete;
    PreviewWorld& operator=(const PreviewWorld&) = delete;

    // The takeover's properties for a picture: the first meeting that would alert (the synthetic
    // state always has one), or a meeting without a link that began a little over two minutes ago.
    [[nodiscard]] QVariantMap takeover(Takeover which) {
        if (which == Takeover::upcoming)
            return TakeoverView::properties(m_model->meetings().constFirst(), m_takeover);
        const double now = m_clock.now();
        return TakeoverView::properties(Meeting{QStringLiteral("preview-started"),
                                                QStringLiteral("Weekly planning"), now - 135,
                                                now + 1665, QStringLiteral("Work"), std::nullopt,
                                                QString(MeetingSource::mac), false, false},
                                        m_takeover);
    }

private:
    [[nodiscard]] QString settingsFile() const {
        return m_state.filePath(QStringLiteral("settings.conf"));
    }

    // Declaration order matters: members are destroyed from the bottom up, so the model goes
    // first, then the takeover environment and the clock it was given, and the folder with the
    // settings file last.
    QTemporaryDir m_state;
    SystemClock m_clock;
    // Links open nothing; the pictures show the still frame.
    TakeoverEnvironment m_takeover{m_clock, [](const QUrl&) { return false; }, true};
    std::unique_ptr<AppModel> m_model;
};

// Inline documents have no file of their own, so each gets a URL made from this base and its
// picture's name, such as qrc:/preview/sidebar.png. QML uses it to resolve relative names and to
// label errors.
const char* const kUrlBase = "qrc:/preview/";

// Writes one picture; what went wrong, if anything.
QCoro::Task<std::optional<PreviewError>> draw(QQmlEngine& engine, PreviewWorld& world,
                                              const Picture& picture, QString file) {
    QQmlComponent component(&engine);
    QVariantMap properties;
    if (picture.takeover != Takeover::none) {
        component.loadUrl(TakeoverView::source());
        properties = world.takeover(picture.takeover);
    } else {
        component.setData(picture.view, QUrl(kUrlBase + picture.file));
    }
    // Named rather than temporary: GCC 12 mishandles temporaries inside a co_await expression.
    QCoro::Task<Result<Done, RenderError>> rendering =
        OffscreenRender::render(component, std::move(properties), picture.size, picture.dark, file);
    const Result<Done, RenderError> written = co_await rendering;
    if (written)
        co_return std::nullopt;
    co_return PreviewError{file, written.error(), component.errorString().trimmed()};
}

} // namespace

QString PreviewError::typeName() const {
    return std::holds_alternative<FolderError>(cause) ? QStringLiteral("FolderError")
                                                      : QStringLiteral("RenderError");
}

QString PreviewError::description() const {
    if (std::holds_alternative<FolderError>(cause))
        return path + QStringLiteral(": the folder could not be created");
    // There is no default case, so a compiler can warn when a RenderError value is added and not
    // handled. The details are used only for viewFailed, where they hold the QML errors.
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
    // Qt picks its platform plugin while the application object is constructed, so this has to
    // come first. It replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    OffscreenRender::useSoftwareRendering();
    // Qt keeps the reference to argc, so the caller's argc and argv must live as long as the
    // application.
    return std::make_unique<QGuiApplication>(argc, argv);
}

QCoro::Task<Result<Done, PreviewError>> exportTo(QString folder, PreviewSet set) {
    const QDir out(QDir::current().absoluteFilePath(folder));
    if (!QDir().mkpath(out.path()))
        co_return PreviewError{out.path(), FolderError::notCreated, {}};

    const QList<Picture> all = set == PreviewSet::review ? reviewPictures() : pictures();
    // The first-start pictures come last, from a world of their own with an engine of its own,
    // since an engine keeps the model it first found.
    for (const bool firstStart : {false, true}) {
        if (std::none_of(all.begin(), all.end(),
                         [&](const Picture& picture) { return picture.firstStart == firstStart; }))
            continue;
        PreviewWorld world(firstStart);
        QQmlEngine engine;
        for (const Picture& picture : all) {
            if (picture.firstStart != firstStart)
                continue;
            QCoro::Task<std::optional<PreviewError>> drawing =
                draw(engine, world, picture, out.filePath(picture.file));
            if (std::optional<PreviewError> failed = co_await drawing)
                co_return std::move(*failed);
        }
    }
    co_return Done{};
}

QCoro::Task<std::optional<QString>> exportForCommandLine(QString folder) {
    const Result<Done, PreviewError> exported = co_await exportTo(std::move(folder));
    if (exported)
        co_return std::nullopt;
    // The full sentence goes to standard error, while the caller gets only the short kind.
    std::fprintf(stderr, "%s\n", qPrintable(exported.error().description()));
    co_return exported.error().typeName();
}

} // namespace PreviewExporter
