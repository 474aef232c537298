// SettingsView loaded off-screen over a real model: its states, the controls it binds, what its
// secret fields reveal, and pictures of it in both appearances (written to /tmp/settings-shots).

#include "settings_fixture.h"

#include "app/keyring/secret_cache.h"
#include "app/keyring/secrets.h"
#include "app/ui/offscreen_render.h"
#include "app/ui/palette.h"

#include <QAccessible>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// References the statically linked plugin, which the linker could otherwise drop, leaving its QML
// module unregistered.
Q_IMPORT_QML_PLUGIN(Hourward_ModelPlugin)

namespace {

// A settings screen that can open its collapsed sections, as the user would for a picture.
constexpr auto kViewSource = R"(
import Hourward.Settings
import QtQuick
SettingsView {
    property bool expandAll: false
    function find(item, name) {
        if (item.objectName === name)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name);
            if (found)
                return found;
        }
        return null;
    }
    Component.onCompleted: {
        if (expandAll) {
            find(this, "credentialsSection").expanded = true;
            find(this, "serverSection").expanded = true;
        }
    }
}
)";

// Depth first through the visual children, starting with `root` itself, and the first match wins.
// Hidden items are found too. Starting from a row narrows the search to that row, which is how a
// test reaches its inner "switch".
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Whether any element of the accessibility tree under `node` has `text` in its name, value,
// description or text.
bool treeMentions(QAccessibleInterface* node, const QString& text) {
    // A node may have no accessible interface; that branch simply mentions nothing.
    if (!node)
        return false;
    for (QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Value, QAccessible::Description, QAccessible::Help}) {
        if (node->text(kind).contains(text))
            return true;
    }
    // An editable field offers its content through this interface, apart from the strings checked
    // above.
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

// Adds the QML side to the fixture. A test calls startModel() first, then load(), then reaches
// controls with item() and drives them with flip() or click(). capture() works from the component
// instead and needs no loaded view.
class SettingsViewTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        OffscreenRender::useSoftwareRendering();
        // The palette is shared by the whole process, so the appearance is fixed here to keep the
        // desktop's setting out of the results and released again in TearDown().
        Palette::instance().setAppearanceOverride(false);
        // An engine per model: the engine keeps the model singleton it was first handed.
        m_engine = std::make_unique<QQmlEngine>();
        m_component = std::make_unique<QQmlComponent>(m_engine.get());
        // The source comes from the string above; the URL only serves to resolve relative names
        // and label errors.
        m_component->setData(kViewSource, QUrl(QStringLiteral("SettingsScreen.qml")));
        ASSERT_TRUE(m_component->isReady()) << m_component->errorString().toStdString();
    }
    void TearDown() override {
        // Users go before what they use: the view before its window, both before the component and
        // engine, and all of them before the base class destroys the model the view is bound to.
        m_view.reset();
        m_window.reset();
        m_component.reset();
        m_engine.reset();
        Palette::instance().setAppearanceOverride(std::nullopt);
        SettingsScreenTest::TearDown();
    }

    // The screen in a window of 900 × 1400, with its sections opened when asked.
    QQuickItem* load(QVariantMap properties = {}) {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(900, 1400);
        // Initial properties are set before Component.onCompleted runs, so `expandAll` is already
        // true when the handler reads it. Setting it after creation would leave the sections
        // closed.
        QObject* created = m_component->createWithInitialProperties(properties);
        m_view.reset(qobject_cast<QQuickItem*>(created));
        if (!m_view) {
            ADD_FAILURE() << m_component->errorString().toStdString();
            return nullptr;
        }
        // This sets only the visual parent. The window doesn't own the view, so `m_view` remains
        // its sole owner.
        m_view->setParentItem(m_window->contentItem());
        m_view->setSize(QSizeF(900, 1400));
        QCoreApplication::processEvents();
        return m_view.get();
    }
    // A missing name is recorded as a failure and gives null. Use findItem() where absence is
    // acceptable.
    QQuickItem* item(const QString& name) {
        QQuickItem* found = findItem(m_view.get(), name);
        if (!found)
            ADD_FAILURE() << "no item " << name.toStdString();
        return found;
    }
    // The controller that the QML screen made for itself, not one from the fixture's controller().
    SettingsController* viewController() {
        return m_view->property("controller").value<SettingsController*>();
    }
    // Flips a SwitchRow as the user would.
    static void flip(QQuickItem* row, bool on) {
        // Emits the signal with the wanted value without touching the inner switch, so what a test
        // sees afterwards comes from the view's handler.
        QMetaObject::invokeMethod(row, "toggled", Q_ARG(bool, on));
    }
    // Emitting the signal directly works on a disabled button too, so a test that cares has to
    // check isEnabled() itself.
    static void click(QQuickItem* button) { QMetaObject::invokeMethod(button, "clicked"); }

    std::optional<QImage> capture(QVariantMap properties, QSize size, bool dark) {
        std::optional<Result<QImage, RenderError>> result;
        // The coroutine uses its captures by reference. That holds because waitFor() blocks until
        // it has finished, while the lambda and `result` are both still alive.
        QCoro::waitFor([&]() -> QCoro::Task<> {
            result.emplace(co_await OffscreenRender::capture(*m_component, properties, size, dark));
        }());
        // The star goes through the optional, which is filled by now, so this tests whether the
        // render itself succeeded.
        if (!*result) {
            ADD_FAILURE() << "render failed: " << m_component->errorString().toStdString();
            return std::nullopt;
        }
        return result->value();
    }

    // Declared in order of dependence: members are destroyed in reverse, so even without
    // TearDown() the view would go first and the engine last.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQmlComponent> m_component;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_view;
};

} // namespace

// No `updates` object is passed to load(), so the card shows its own defaults, and the downloads
// switch still has to follow the checks switch.
TEST_F(SettingsViewTest, WithoutAnUpdaterTheCardShowsTheNoUpdaterState) {
    startModel();
    ASSERT_TRUE(load());
    EXPECT_EQ(item("versionDescription")->property("text").toString(),
              QStringLiteral("Version Development (0)"));
    EXPECT_FALSE(item("checkButton")->isEnabled());

    QQuickItem* downloads = item("downloadsSwitch");
    EXPECT_TRUE(downloads->isEnabled());
    flip(item("checksSwitch"), false);
    EXPECT_FALSE(downloads->isEnabled());
    // The switch inside the row is checked as well, since that is the part the user operates.
    EXPECT_FALSE(findItem(downloads, QStringLiteral("switch"))->isEnabled());
    flip(item("checksSwitch"), true);
    EXPECT_TRUE(downloads->isEnabled());
}

// A plain QML object plays the update manager, with the properties and the function the card uses.
// The test goes both ways: the card shows the manager's values, and its switches write back to
// them.
TEST_F(SettingsViewTest, TheUpdatesCardFollowsTheUpdateManager) {
    startModel();
    QQmlComponent managerComponent(m_engine.get());
    managerComponent.setData(R"qml(
        import QtQml
        QtObject {
            property bool canCheckForUpdates: true
            property bool automaticallyChecks: false
            property bool automaticallyDownloads: true
            property string versionDescription: "Version 1.4 (27)"
            property int checks: 0
            function checkForUpdates() { ++checks }
        })qml",
                             QUrl(QStringLiteral("Manager.qml")));
    std::unique_ptr<QObject> manager(managerComponent.create());
    ASSERT_TRUE(manager) << managerComponent.errorString().toStdString();
    ASSERT_TRUE(load({{QStringLiteral("updates"), QVariant::fromValue(manager.get())}}));

    EXPECT_EQ(item("versionDescription")->property("text").toString(),
              QStringLiteral("Version 1.4 (27)"));
    // Downloads are switched on in the manager but checks are off, and that alone disables the
    // row.
    EXPECT_FALSE(item("downloadsSwitch")->isEnabled());
    QQuickItem* check = item("checkButton");
    ASSERT_TRUE(check->isEnabled());
    click(check);
    EXPECT_EQ(manager->property("checks").toInt(), 1);

    flip(item("checksSwitch"), true);
    EXPECT_TRUE(manager->property("automaticallyChecks").toBool());
    EXPECT_TRUE(item("downloadsSwitch")->isEnabled());
    flip(item("downloadsSwitch"), false);
    EXPECT_FALSE(manager->property("automaticallyDownloads").toBool());

    // Changed after loading, so the button can only follow through a live binding.
    manager->setProperty("canCheckForUpdates", false);
    EXPECT_FALSE(check->isEnabled());
}

TEST_F(SettingsViewTest, CalendarTogglesChangeTheCount) {
    startModel();
    ASSERT_TRUE(load());
    QQuickItem* summary = item("includedSummary");
    EXPECT_EQ(summary->property("text").toString(), QStringLiteral("5 of 5 calendars included"));
    EXPECT_FALSE(item("connectCalendars")->isVisible());

    QQuickItem* team = item("calendar:cal:team");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(team)->text(QAccessible::Name),
              QStringLiteral("Team, work@example.com"));
    // Setting the property from code doesn't emit `toggled`, so both steps of a user's click are
    // made by hand. Excluding one calendar takes the summary from 5 of 5 to 4 of 5.
    team->setProperty("checked", false);
    QMetaObject::invokeMethod(team, "toggled");
    EXPECT_EQ(settings().excludedCalendars(), QStringList{"cal:team"});
    EXPECT_EQ(summary->property("text").toString(), QStringLiteral("4 of 5 calendars included"));
    // Looked up again because a change to the list may rebuild its rows, which would leave `team`
    // pointing at a deleted item.
    EXPECT_FALSE(item("calendar:cal:team")->property("checked").toBool());
}

// Both cases have an empty list. Without access the card offers to connect; with access there is
// nothing to connect, so the button stays hidden.
TEST_F(SettingsViewTest, WithoutCalendarsTheCardExplainsAndOffersAccessOnlyWhenMissing) {
    struct Case {
        bool access;
        bool offersConnect;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.access);
        // Set in each round before startModel(), which copies them into the fake calendar.
        // TearDown() and SetUp() leave both members as they are.
        m_calendarAccess = c.access;
        m_calendarList.clear();
        startModel();
        ASSERT_TRUE(load());
        EXPECT_FALSE(item("includedSummary")->isVisible());
        EXPECT_EQ(item("connectCalendars")->isVisible(), c.offersConnect);
        m_view.reset();
        // Gives the next case a new model and engine. Ending on SetUp() leaves the fixture ready
        // for the TearDown() that gtest runs after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(SettingsViewTest, PauseAndResumeSwapButtonsAndTheNoticeCanBeDismissed) {
    startModel();
    ASSERT_TRUE(load());
    click(item("pauseButton"));
    ASSERT_TRUE(model().pausedUntil());
    EXPECT_FALSE(item("pauseButton")->isVisible());
    EXPECT_TRUE(item("resumeButton")->isVisible());
    click(item("resumeButton"));
    EXPECT_FALSE(model().pausedUntil());

    // The item exists while hidden, so one pointer serves for the whole sequence.
    QQuickItem* notice = item("notice");
    EXPECT_FALSE(notice->isVisible());
    model().setNotice(QStringLiteral("Credentials saved in your keyring."));
    EXPECT_TRUE(notice->isVisible());
    click(item("dismiss"));
    // Dismissing has to clear the notice in the model, not just hide it in the view.
    EXPECT_EQ(model().notice(), QString());
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(SettingsViewTest, TheFieldsEditTheScreensStateAndTheSaveButtonSaves) {
    startModel();
    ASSERT_TRUE(load());
    QQuickItem* address = item("serverURLField");
    address->setProperty("text", QStringLiteral("https://alerts.example.org"));
    // `textEdited` is emitted for typing, not for a property set from code, so it is raised by
    // hand. The address reaches the settings at once, without the save button.
    QMetaObject::invokeMethod(address, "textEdited");
    EXPECT_EQ(settings().serverURL(), QStringLiteral("https://alerts.example.org"));

    QQuickItem* user = item("userKeyField");
    // The trailing space traces the key's path: the controller keeps it as typed, the keyring
    // holds nothing until the save, and the saved value has lost the space.
    user->setProperty("text", kUserKey + QStringLiteral(" "));
    QMetaObject::invokeMethod(user, "textEdited");
    EXPECT_EQ(viewController()->userKey(), kUserKey + QStringLiteral(" "));
    EXPECT_EQ(Secrets::get(QStringLiteral("pushover-user")), QString());
    click(item("saveButton"));
    // Saving is asynchronous, so the keyring is read only once the notice has appeared.
    ASSERT_TRUE(eventually(
        [&] { return model().notice() == QStringLiteral("Credentials saved in your keyring."); }));
    EXPECT_EQ(Secrets::get(QStringLiteral("pushover-user")), kUserKey);
}

// The screen QML makes works with the application's own keyring and link: the test message
// carries the token the model reads and is pinned where the model's link looks.
TEST_F(SettingsViewTest, TheScreenSendsThroughTheApplicationsLink) {
    // Started before the model, so that the address and token are in place when the model is
    // built.
    LoopbackServer& userServer = server();
    startModel();
    ASSERT_TRUE(load());
    // The screen reads its credentials asynchronously; clicking earlier could send the message
    // before the token is there.
    ASSERT_TRUE(eventually([&] { return viewController()->serverToken() == kServerToken; }));
    click(item("testButton"));
    // On the server "/test" passes the bearer check and falls through to the final {"ok":true},
    // which leads to the notice expected below.
    ASSERT_TRUE(eventually([&] { return userServer.received("/test").size() == 1; }));
    EXPECT_EQ(userServer.received("/test").first().header("authorization"),
              "Bearer " + kServerToken.toUtf8());
    ASSERT_TRUE(eventually([&] {
        return model().notice() ==
               QStringLiteral("Test accepted by Pushover. Confirm it appeared on your phone.");
    }));
}

TEST_F(SettingsViewTest, SecretFieldsRevealNothingToAccessibilityOrPictures) {
    startModel();
    // Written before load(), so the screen finds both secrets when it reads the keyring on
    // creation.
    ASSERT_TRUE(SecretCache::writeNow(QStringLiteral("pushover-user"), kUserKey));
    ASSERT_TRUE(SecretCache::writeNow(QStringLiteral("server-token"), kServerToken));
    ASSERT_TRUE(load({{QStringLiteral("expandAll"), true}}));

    for (const char* name : {"userKeyField", "serverTokenField"}) {
        SCOPED_TRACE(name);
        QQuickItem* field = item(QString::fromLatin1(name));
        const QString secret = field->property("text").toString();
        ASSERT_FALSE(secret.isEmpty());
        // One bullet (U+2022) for each character: the 30 characters of the user key show as 30
        // bullets.
        EXPECT_EQ(field->property("displayText").toString(), QString(secret.size(), QChar(0x2022)));
        // Nothing in the accessibility tree of the window carries the secret.
        EXPECT_FALSE(
            treeMentions(QAccessible::queryAccessibleInterface(m_window.get()), secret.left(8)));
    }
    // The walk does reach the fields' text: the plain address field is found by its content.
    item(QStringLiteral("serverURLField"))
        ->setProperty("text", QStringLiteral("https://alerts.example.org"));
    EXPECT_TRUE(treeMentions(QAccessible::queryAccessibleInterface(m_window.get()),
                             QStringLiteral("alerts.example.org")));

    // Pictures of two different secrets of the same length are the same picture.
    const QVariantMap opened{{QStringLiteral("expandAll"), true}};
    // Each capture creates a new screen from the component, which reads the keyring again, so the
    // writes in between take effect without another load().
    const std::optional<QImage> first = capture(opened, QSize(900, 2600), false);
    // Both replacements keep the original lengths, so any difference between the first two
    // pictures would have to come from the characters themselves.
    ASSERT_TRUE(
        SecretCache::writeNow(QStringLiteral("pushover-user"), QString(kUserKey.size(), u'x')));
    ASSERT_TRUE(
        SecretCache::writeNow(QStringLiteral("server-token"), QString(kServerToken.size(), u'y')));
    const std::optional<QImage> second = capture(opened, QSize(900, 2600), false);
    // Only the user key changes here, from 30 characters to 5, so fewer bullets are drawn.
    ASSERT_TRUE(SecretCache::writeNow(QStringLiteral("pushover-user"), QStringLiteral("short")));
    const std::optional<QImage> shorter = capture(opened, QSize(900, 2600), false);
    ASSERT_TRUE(first && second && shorter);
    EXPECT_TRUE(*first == *second);
    // The masked field does draw its length: the comparison above could have failed.
    EXPECT_FALSE(*first == *shorter);
}

// Saves six pictures, three states in two appearances, and checks the background colour of each.
TEST_F(SettingsViewTest, RendersInBothAppearances) {
    const QString shots = QStringLiteral("/tmp/settings-shots");
    ASSERT_TRUE(QDir().mkpath(shots));

    struct State {
        const char* name;
        bool connected;
        QSize size;
    };
    // "fresh" has to come first. The temporary folder lasts for the whole test, so the settings
    // written for "connected" are still on file in later rounds, although SetUp() clears the
    // credentials.
    for (const State& state :
         {State{"fresh", false, QSize(900, 2200)}, State{"connected", true, QSize(900, 2900)},
          State{"narrow", true, QSize(520, 3400)}}) {
        SCOPED_TRACE(state.name);
        // All of this comes before startModel(), so that the first refresh already works with the
        // server, the exclusion and the keys.
        if (state.connected) {
            server();
            settings().setUploadMacSnapshot(true);
            settings().setExcludedCalendars({QStringLiteral("cal:birthdays")});
            ASSERT_TRUE(SecretCache::writeNow(QStringLiteral("pushover-user"), kUserKey));
            ASSERT_TRUE(SecretCache::writeNow(QStringLiteral("pushover-token"), kAppToken));
        }
        m_calendarAccess = state.connected;
        startModel();
        model().setNotice(state.connected ? QStringLiteral("Credentials saved in your keyring.")
                                          : QString());
        const QVariantMap properties{{QStringLiteral("expandAll"), state.connected}};
        // Both appearances share one model; only the rendered screen is made anew.
        for (const bool dark : {false, true}) {
            const std::optional<QImage> picture = capture(properties, state.size, dark);
            ASSERT_TRUE(picture);
            // For example, the first picture is /tmp/settings-shots/settings-fresh-light.png.
            const QString file = QStringLiteral("%1/settings-%2-%3.png")
                                     .arg(shots, QString::fromLatin1(state.name),
                                          dark ? QStringLiteral("dark") : QStringLiteral("light"));
            ASSERT_TRUE(picture->save(file));
            // A point near the corner shows the plain page background. rgb() leaves out
            // transparency, so only the colour is compared.
            EXPECT_EQ(picture->pixelColor(4, 4).rgb(),
                      (dark ? QColor(0x171512) : QColor(0xF5F1E9)).rgb());
        }
        TearDown();
        SetUp();
    }
}
