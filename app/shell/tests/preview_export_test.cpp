// The pictures of "--render-preview": the built program run in a private home, with no display
// at all, writing the eleven pictures, overwriting them, and stopping at the first failure.

#include "app/shell/cli_texts.h"
#include "shell_sandbox.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Expected {
    const char* file;
    QSize size;
};

// In the order they are written, at one pixel per point.
const Expected kPictures[] = {
    {"agenda-light.png", {830, 800}},     {"agenda-narrow-light.png", {600, 740}},
    {"agenda-dark.png", {830, 800}},      {"agenda-narrow-dark.png", {600, 740}},
    {"sidebar.png", {224, 800}},          {"settings.png", {650, 1000}},
    {"dashboard.png", {1100, 780}},       {"calendar-events.png", {650, 850}},
    {"add-meeting.png", {550, 520}},      {"takeover.png", {1440, 900}},
    {"takeover-compact.png", {1024, 600}}};

QStringList pictureNames() {
    QStringList names;
    for (const Expected& picture : kPictures)
        names.append(QString::fromLatin1(picture.file));
    return names;
}

QSize pixelSize(const QString& file) {
    QImageReader reader(file, "png");
    return reader.canRead() ? reader.size() : QSize();
}

// A sandbox where the program could not show a window if it tried: no display, and the X11
// platform asked for.
void makeHeadless(ShellSandbox& sandbox) {
    sandbox.setVariable(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    sandbox.setVariable(QStringLiteral("DISPLAY"), QString());
    sandbox.setVariable(QStringLiteral("WAYLAND_DISPLAY"), QString());
}

const QString kRendered = CliTexts::previewsRendered;

TEST(PreviewExport, WritesEveryPictureWithoutADisplayAndOverwritesThemTheNextTime) {
    ShellSandbox sandbox;
    makeHeadless(sandbox);
    // Missing parents are created; a mode later in the order is not carried out.
    const QString folder = sandbox.root() + QStringLiteral("/out/nested/previews");
    const ProgramRun first = sandbox.run({"--render-preview", folder, "--set-secret", "bogus"},
                                         std::nullopt, std::chrono::minutes(3));
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.status, 0) << first.errors.toStdString();
    EXPECT_EQ(first.lines(), QStringList{kRendered});

    QDir out(folder);
    const QStringList written = out.entryList(QDir::Files, QDir::Name);
    QStringList expected = pictureNames();
    expected.sort();
    EXPECT_EQ(written, expected);
    for (const Expected& picture : kPictures)
        EXPECT_EQ(pixelSize(out.filePath(picture.file)), picture.size) << picture.file;

    // The two appearances of the same agenda are two different pictures.
    const QImage light(out.filePath(QStringLiteral("agenda-light.png")));
    const QImage dark(out.filePath(QStringLiteral("agenda-dark.png")));
    ASSERT_FALSE(light.isNull());
    EXPECT_NE(light.pixel(10, 10), dark.pixel(10, 10)) << "the canvas follows the appearance";

    // Every file is replaced by the next export, whatever it holds now.
    for (const Expected& picture : kPictures) {
        QFile file(out.filePath(picture.file));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture");
    }
    // A relative folder is found from the working folder (the sandbox's home).
    const ProgramRun second = sandbox.run({"--render-preview", "../out/nested/previews"},
                                          QByteArray(), std::chrono::minutes(3));
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.status, 0) << second.errors.toStdString();
    for (const Expected& picture : kPictures)
        EXPECT_EQ(pixelSize(out.filePath(picture.file)), picture.size) << picture.file;
}

TEST(PreviewExport, TheFirstFailureEndsTheExportAndKeepsWhatWasWritten) {
    ShellSandbox sandbox;
    makeHeadless(sandbox);
    const QString folder = sandbox.root() + QStringLiteral("/previews");
    // The fifth picture's name is taken by a folder, which no file can replace.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sidebar.png")));
    const ProgramRun run =
        sandbox.run({"--render-preview", folder}, QByteArray(), std::chrono::minutes(3));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 9);
    EXPECT_EQ(run.lines(), QStringList{CliTexts::previewFailed(QStringLiteral("RenderError"))});
    EXPECT_TRUE(run.errors.contains("sidebar.png")) << run.errors.toStdString();

    const QStringList written = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(written, (QStringList{"agenda-dark.png", "agenda-light.png", "agenda-narrow-dark.png",
                                    "agenda-narrow-light.png"}));
}

TEST(PreviewExport, AFolderThatCannotBeMadeWritesNothing) {
    ShellSandbox sandbox;
    makeHeadless(sandbox);
    sandbox.writeFile(QStringLiteral("occupied"), "a file where the folder's parent would be");
    const ProgramRun run = sandbox.run({"--render-preview", sandbox.root() + "/occupied/previews"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 9);
    EXPECT_EQ(run.lines(), QStringList{CliTexts::previewFailed(QStringLiteral("FolderError"))});
}

// The pictures in the repository's docs are the exporter's at twice the pixel density: the same
// names, and the sizes the exporter writes now. A view that changed size needs them rendered
// again with scripts/previews.
TEST(PreviewExport, TheDocsPicturesAreCurrent) {
    ShellSandbox sandbox;
    makeHeadless(sandbox);
    sandbox.setVariable(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    const QString folder = sandbox.root() + QStringLiteral("/previews");
    const ProgramRun run =
        sandbox.run({"--render-preview", folder}, QByteArray(), std::chrono::minutes(3));
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();

    const QDir committed(QStringLiteral(HOURWARD_DOCS_IMAGES));
    for (const Expected& picture : kPictures) {
        const QSize rendered = pixelSize(QDir(folder).filePath(picture.file));
        EXPECT_EQ(rendered, picture.size * 2) << picture.file;
        EXPECT_EQ(pixelSize(committed.filePath(picture.file)), rendered)
            << picture.file << " in docs/images differs from the exporter's";
    }
}

// What the review set writes besides the listing's pictures.
const Expected kReviewPictures[] = {
    {"dashboard-light.png", {1100, 780}},           {"dashboard-narrow-light.png", {820, 540}},
    {"dashboard-narrow-dark.png", {820, 540}},      {"takeover-started.png", {1440, 900}},
    {"takeover-portrait.png", {720, 1280}},         {"first-start.png", {1100, 780}},
    {"first-start-data-server.png", {1100, 780}},   {"first-start-folders.png", {1100, 780}},
    {"first-start-nothing-found.png", {1100, 780}}, {"settings-light.png", {650, 1000}},
    {"takeover-snooze-menu.png", {1440, 900}}};

TEST(PreviewExport, TheReviewSetAddsTheScreensAChangeIsLookedAtIn) {
    QTemporaryDir out;
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(HOURWARD_RENDER_REVIEW), {out.path()});
    ASSERT_TRUE(tool.waitForFinished(180'000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    QStringList expected = pictureNames();
    for (const Expected& picture : kReviewPictures)
        expected.append(QString::fromLatin1(picture.file));
    expected.sort();
    const QDir folder(out.path());
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name), expected);
    for (const Expected& picture : kReviewPictures)
        EXPECT_EQ(pixelSize(folder.filePath(picture.file)), picture.size) << picture.file;

    // Each added picture shows something the listing does not: a meeting under way is not the
    // one about to start, and a first start is not the window with its calendars read.
    const auto differ = [&](const char* one, const char* other) {
        return QImage(folder.filePath(one)) != QImage(folder.filePath(other));
    };
    EXPECT_TRUE(differ("takeover-started.png", "takeover.png"));
    EXPECT_TRUE(differ("first-start.png", "dashboard.png"));
    // The three kinds of desktop a first start meets each look their own.
    EXPECT_TRUE(differ("first-start-data-server.png", "first-start-folders.png"));
    EXPECT_TRUE(differ("first-start-folders.png", "first-start-nothing-found.png"));
    EXPECT_TRUE(differ("first-start-nothing-found.png", "first-start.png"));
    EXPECT_TRUE(differ("dashboard-light.png", "dashboard.png"));
    EXPECT_TRUE(differ("takeover-snooze-menu.png", "takeover.png"));
}

} // namespace
