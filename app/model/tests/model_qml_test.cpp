// The model as the views see it: the QML singleton of "Hourward.Model", its properties and their
// change signals.

#include "app/model/app_model.h"
#include "model_fakes.h"

#include <QDBusConnection>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// Refers to the plugin class so that a statically linked module gets registered. Without it the
// linker may drop the plugin, and the import in the view below would fail.
Q_IMPORT_QML_PLUGIN(Hourward_ModelPlugin)

namespace {

TEST(ModelQml, ViewsBindToTheOneModel) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The path applies only to QSettings objects created later, so it is set before Settings is
    // built. The test then keeps out of the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    // FakePanels moves into the model with the services. The shared log is the test's way of still
    // seeing which panel is open.
    const auto panels = std::make_shared<PanelLog>();
    AppServices services;
    services.clock = std::make_unique<ManualClock>(1'900'000'000);
    services.settings = std::make_unique<Settings>();
    services.panels = std::make_unique<FakePanels>(panels);
    services.sound = std::make_unique<FakeSound>(std::make_shared<int>(0));
    services.ledgerPath = folder.filePath(QStringLiteral("acknowledgments.json"));
    AppModel model(std::move(services), /*preview=*/true);
    // The singleton has to be in place before the component is created, because the bindings are
    // evaluated during create().
    AppModel::setInstance(&model);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Hourward.Model
        QtObject {
            property string status: AppModel.status
            property string notice: AppModel.notice
            property int scheduled: AppModel.scheduledCount
            property int calendars: AppModel.calendarCount
            property bool alert: AppModel.alertVisible
            property var paused: AppModel.pausedUntil
            function showPreview() { AppModel.previewAlert() }
        }
    )",
                      QUrl::fromLocalFile(folder.filePath(QStringLiteral("View.qml"))));
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();

    EXPECT_EQ(view->property("status").toString(),
              QStringLiteral("Preview only. No calendar changes or phone alerts."));
    EXPECT_EQ(view->property("scheduled").toInt(), 1);
    EXPECT_EQ(view->property("calendars").toInt(), 0);
    // A pause that is not set reaches QML as undefined, which reads back as an invalid QVariant
    // and not as zero.
    EXPECT_FALSE(view->property("paused").isValid());

    model.setNotice(QStringLiteral("Saved."));
    EXPECT_EQ(view->property("notice").toString(), QStringLiteral("Saved."));
    QMetaObject::invokeMethod(view.get(), "showPreview");
    EXPECT_TRUE(view->property("alert").toBool());
    EXPECT_TRUE(panels->open.has_value());
    model.pauseAlerts();
    EXPECT_FALSE(view->property("alert").toBool());
    // The pause is an absolute time in seconds: the clock's 1'900'000'000 plus 300, five minutes
    // later.
    EXPECT_EQ(view->property("paused").toDouble(), 1'900'000'300.0);

    // The counts follow the lists they count.
    Meeting extra = model.meetings().constFirst();
    // The copy needs an id of its own to count as a second meeting beside the preview's one,
    // giving 1 + 1 = 2.
    extra.id = QStringLiteral("second");
    model.showSyntheticState(
        {{QStringLiteral("cal:work"), QStringLiteral("Work"), QStringLiteral("Work account")}},
        extra);
    EXPECT_EQ(view->property("calendars").toInt(), 1);
    EXPECT_EQ(view->property("scheduled").toInt(), 2);

    // The view goes first, while the singleton its bindings read still exists. The instance is
    // cleared before the model leaves scope.
    view.reset();
    AppModel::setInstance(nullptr);
}

} // namespace
