#include "app/testing/qml_warnings.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Views render off-screen unless a test run chose a real display (the Xvfb checks).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QmlWarnings::failTestsOnWarnings();
    return RUN_ALL_TESTS();
}
