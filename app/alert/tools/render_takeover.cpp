// Writes the takeover view as PNG files for looking at the design:
//   render_takeover OUTDIR
// takeover.png (1440×900) and takeover-compact.png (1024×600) show a video meeting 45 seconds
// before its start; takeover-started.png shows a meeting without a link that started 135 s ago;
// takeover-portrait.png a narrow display, where the buttons stack.
#include "app/alert/takeover_environment.h"
#include "app/alert/takeover_view.h"
#include "app/ui/offscreen_render.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

// secondsBefore is negative for a meeting that has already started. `link` decides about the join
// link and also picks the title.
struct Picture {
    const char* file;
    QSize size;
    double secondsBefore;
    bool link;
};

// Without `link`, joinURL stays unset and the view has no join button to show.
Meeting sample(double start, bool link) {
    Meeting m;
    m.id = QString(64, 'c');
    m.title = link ? QStringLiteral("Product design review") : QStringLiteral("Weekly planning");
    m.start = start;
    m.end = start + 1800;
    m.calendar = QStringLiteral("Work");
    if (link)
        m.joinURL = QStringLiteral("https://zoom.us/j/5551234567");
    m.source = QStringLiteral("fantastical");
    return m;
}

// Renders the pictures in turn and stops with 1 at the first failure; files written before it
// stay. The folder is taken by value so that it lives in the coroutine's frame across suspensions.
QCoro::Task<int> renderAll(QString folder) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "render_takeover: cannot create %s\n", qPrintable(folder));
        co_return 1;
    }
    const double start = 1'710'406'800;
    ManualClock clock;
    TakeoverEnvironment environment(
        clock, [](const QUrl&) { return false; }, true);
    QQmlEngine engine;
    // One component and one environment serve all the pictures; what changes between them is the
    // clock, the meeting and the size.
    QQmlComponent component(&engine, TakeoverView::source());
    const Picture pictures[] = {
        {"takeover.png", {1440, 900}, 45, true},
        {"takeover-compact.png", {1024, 600}, 45, true},
        {"takeover-started.png", {1440, 900}, -135, false},
        {"takeover-portrait.png", {720, 1280}, 8, true},
    };
    for (const Picture& picture : pictures) {
        // Set before the view is created. For the started meeting, start - (-135) is 135 s after
        // the start.
        clock.set(start - picture.secondsBefore);
        const QString file = QDir(folder).filePath(QString::fromLatin1(picture.file));
        // Awaited before the loop goes on, because the next picture moves the clock that this view
        // reads.
        const auto written = co_await OffscreenRender::render(
            component, TakeoverView::properties(sample(start, picture.link), environment),
            picture.size, true, file);
        if (!written) {
            std::fprintf(stderr, "render_takeover: %s failed (%d): %s\n", picture.file,
                         int(written.error()), qPrintable(component.errorString()));
            co_return 1;
        }
        // Finished paths go to stdout and errors to stderr, so the output can be used as a list of
        // files.
        std::printf("%s\n", qPrintable(file));
    }
    co_return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_takeover OUTDIR\n");
        return 64;
    }
    // QGuiApplication picks its platform when it is constructed, so this has to come first. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    OffscreenRender::useSoftwareRendering();
    QGuiApplication app(argc, argv);
    // Pictures for comparing designs look the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Starts as a failure, so leaving the event loop before a result is stored does not look like
    // success.
    int status = 1;
    // Delays the work until exec() runs; a quit() called before that would have no effect and the
    // program would not end.
    QTimer::singleShot(0, [&] {
        // The lambda captures nothing: its closure is gone after the first suspension, while
        // parameters are kept in the coroutine's frame. `result` refers to `status`, which lives
        // in main() until exec() has returned.
        [](int& result, QString folder) -> QCoro::Task<> {
            result = co_await renderAll(std::move(folder));
            QCoreApplication::quit();
        }(status, QString::fromLocal8Bit(argv[1]));
    });
    app.exec();
    return status;
}
