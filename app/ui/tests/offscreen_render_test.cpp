/*
 * Renders a small view to a PNG file, then loads the file and compares single pixels with the
 * expected colours. The renderer is a coroutine, so a helper waits for it and hands the tests a
 * plain result. The failure cases tell apart a view that cannot be created and a file that cannot
 * be written.
 */
#include "app/ui/offscreen_render.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

class OffscreenRenderTest : public testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in the setup keeps the test body from running, so tests can take the
        // folder and the compiled view as usable.
        ASSERT_TRUE(m_folder.isValid());
        m_component.setData(R"(import Hourward.Ui
import QtQuick
Item {
    property string label
    Rectangle { x: 10; y: 10; width: 20; height: 20; color: Palette.accent }
    Text { objectName: "label"; y: 40; text: parent.label }
})",
                            QUrl("view.qml"));
        ASSERT_TRUE(m_component.isReady()) << m_component.errorString().toStdString();
    }

    Result<Done, RenderError> render(QQmlComponent& component, bool dark, const QString& file) {
        // The result has no empty state, so it is carried out of the coroutine in an optional.
        std::optional<Result<Done, RenderError>> result;
        QVariantMap properties;
        properties.insert(QStringLiteral("label"), QStringLiteral("Hello"));
        // Blocks until the coroutine has finished, while events are still handled. The lambda
        // captures by reference; it and the locals live until the wait returns, so the references
        // stay valid throughout.
        QCoro::waitFor([&]() -> QCoro::Task<> {
            result.emplace(co_await OffscreenRender::render(component, properties, QSize(120, 80),
                                                            dark, file));
        }());
        return *result;
    }

    QTemporaryDir m_folder;
    // Declared before the component that uses it, so it is built first and destroyed last.
    QQmlEngine m_engine;
    QQmlComponent m_component{&m_engine};
};

TEST_F(OffscreenRenderTest, WritesThePictureInTheChosenAppearance) {
    struct Case {
        bool dark;
        QColor canvas;
        QColor accent;
    };
    for (const Case& c : {Case{false, QColor(0xF5F1E9), QColor(0xB4542D)},
                          Case{true, QColor(0x171512), QColor(0xCF6A3F)}}) {
        SCOPED_TRACE(c.dark);
        const QString file = m_folder.filePath(c.dark ? "dark.png" : "light.png");
        ASSERT_TRUE(render(m_component, c.dark, file));
        QImage image(file);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(120, 80));
        // The point (100, 5) lies right of the rectangle and above the text, so it shows the
        // background; (20, 20) lies inside the rectangle, which covers 10 to 29 both ways.
        // Comparing rgb values leaves alpha out.
        EXPECT_EQ(image.pixelColor(100, 5).rgb(), c.canvas.rgb());
        EXPECT_EQ(image.pixelColor(20, 20).rgb(), c.accent.rgb());
    }
}

TEST_F(OffscreenRenderTest, ReplacesAnExistingFile) {
    const QString file = m_folder.filePath("view.png");
    ASSERT_TRUE(render(m_component, false, file));
    // The second picture is dark, so finding the dark background afterwards proves that the first
    // file was replaced.
    ASSERT_TRUE(render(m_component, true, file));
    EXPECT_EQ(QImage(file).pixelColor(100, 5).rgb(), QColor(0x171512).rgb());
}

TEST_F(OffscreenRenderTest, ReportsFailures) {
    // The parent folders do not exist, and the renderer is expected to fail rather than create
    // them.
    const auto unwritable = render(m_component, false, m_folder.filePath("missing/dir/view.png"));
    ASSERT_FALSE(unwritable);
    EXPECT_EQ(unwritable.error(), RenderError::writeFailed);

    QQmlComponent broken(&m_engine);
    // Assigning a property that Item does not have is a compile error, so no view can be created.
    broken.setData("import QtQuick\nItem { nonsense: 1 }", QUrl("broken.qml"));
    const auto failed = render(broken, false, m_folder.filePath("broken.png"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), RenderError::viewFailed);
}

} // namespace
