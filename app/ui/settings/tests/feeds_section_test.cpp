// The "Calendars by address" part of the settings screen, loaded off-screen over a feed source
// and a real HTTPS server: the address field shows bullets, and once a calendar is added nothing
// on screen or in the accessibility tree carries the address's secret part.
#include "app/platform/settings.h"
#include "app/ui/offscreen_render.h"
#include "app/ui/settings/feeds_controller.h"
#include "core/clock.h"
#include "feed_samples.h"
#include "feed_test_server.h"
#include "testing/bounded_wait.h"

#include <QAccessible>
#include <QDateTime>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Hourward_ModelPlugin)

namespace {

using namespace std::chrono_literals;

// The controller is left out here because the test passes it in as an initial property. The width
// equals that of the test's window.
constexpr auto kSource = R"(
import Hourward.Settings
import QtQuick
FeedsSection {
    width: 700
}
)";

// Searches depth first and returns the first match, or null when there is none. It follows
// childItems() rather than QObject children because items made by a repeater are reached through
// their visual parent. `root` must not be null.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The texts every item under `root` shows.
QStringList shownTexts(QQuickItem* root) {
    QStringList texts;
    // property() gives an invalid value for an item that has no such property, so those items are
    // skipped while an empty text is still listed.
    if (const QVariant text = root->property("text"); text.isValid())
        texts.append(text.toString());
    for (QQuickItem* child : root->childItems())
        texts += shownTexts(child);
    return texts;
}

// Looks for `text` in this node and everything below it. A null node counts as no mention, which
// lets the results of child() be passed on unchecked.
bool treeMentions(QAccessibleInterface* node, const QString& text) {
    if (!node)
        return false;
    for (QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Value, QAccessible::Description, QAccessible::Help}) {
        if (node->text(kind).contains(text))
            return true;
    }
    // A text interface offers the content by a route of its own, so it is read in full besides the
    // four texts above.
    if (QAccessibleTextInterface* content = node->textInterface()) {
        if (content->text(0, content->characterCount()).contains(text))
            return true;
    }
    for (int i = 0; i < node->childCount(); ++i) {
        if (treeMentions(node->child(i), text))
            return true;
    }
    return false;
}

TEST(FeedsSection, ShowsTheAddressAsBulletsAndTheCalendarByNameAndHost) {
    OffscreenRender::useSoftwareRendering();
    QTemporaryDir folder;
    Settings settings(folder.filePath(QStringLiteral("settings.conf")));
    ManualClock clock(double(QDateTime::currentSecsSinceEpoch()));
    FeedTestServer server;
    server.server->respondWith(calendarResponse(FeedSamples::nextcloudLike(clock.now())));
    FeedCalendarReader reader(settings, clock, FeedListStore::inMemory(),
                              folder.filePath(QStringLiteral("cache")));
    // Declared after the reader, so it is destroyed before the reader it points to.
    FeedsController controller;
    controller.setReader(&reader);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kSource, QUrl(QStringLiteral("FeedsSectionTest.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(700, 600);
    // The controller is set while the item is being created, so bindings find it when they first
    // run. setParentItem() below gives the item a visual parent but no owner: the pointer keeps
    // ownership and, declared after the window, frees the item first.
    std::unique_ptr<QQuickItem> section(
        qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(&controller)}})));
    ASSERT_TRUE(section) << component.errorString().toStdString();
    section->setParentItem(window.contentItem());
    EXPECT_TRUE(section->isVisible());

    const QString secret = QStringLiteral("private-5be1c0");
    const QString address = server.url(QStringLiteral("/%1/basic.ics").arg(secret)).toString();
    QQuickItem* name = findItem(section.get(), QStringLiteral("feedNameField"));
    QQuickItem* field = findItem(section.get(), QStringLiteral("feedAddressField"));
    ASSERT_TRUE(name && field);
    name->setProperty("text", QStringLiteral("Team"));
    field->setProperty("text", address);
    // One bullet is expected for each character, so the display gives away the length of the
    // address and nothing else.
    EXPECT_EQ(field->property("displayText").toString(), QString(address.size(), QChar(0x2022)));
    EXPECT_FALSE(treeMentions(QAccessible::queryAccessibleInterface(&window), secret));

    // The signal is invoked by name, so no mouse event has to be delivered to the button.
    QMetaObject::invokeMethod(findItem(section.get(), QStringLiteral("feedAddButton")), "clicked");
    // The row's object name is built from the calendar's name, so finding "feed:Team" shows that
    // the list has taken it in. The long limit leaves time for a real request.
    ASSERT_TRUE(runUntil([&] { return findItem(section.get(), QStringLiteral("feed:Team")); }, 30s))
        << controller.problem().toStdString();
    EXPECT_TRUE(field->property("text").toString().isEmpty()) << "the form clears once added";
    // shownTexts() reads the plain `text` property, which held the whole address until the form
    // was cleared, so this check can only follow the clearing.
    const QStringList texts = shownTexts(section.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Team · 127.0.0.1")))
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.filter(secret).isEmpty()) << texts.join(u'|').toStdString();
    EXPECT_FALSE(treeMentions(QAccessible::queryAccessibleInterface(&window), secret));
}

} // namespace
