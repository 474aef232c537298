// The tray application as a user's desktop runs it: a private session bus with a tray host, a real
// X server, the real program in a private home with a calendar of its own.
#include "app/platform/settings.h"
#include "shell_sandbox.h"
#include "status_notifier_watcher.h"
#include "testing/bounded_wait.h"
#include "x_windows.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

using namespace std::chrono_literals;

const QString kWindowTitle = QStringLiteral("Hourward");
const QString kAlertTitle = QStringLiteral("Hourward meeting alert");
const QString kBusName = QStringLiteral("dev.hourward.Hourward");

// The windows of the X server, for failure messages.
QString windowList() {
    QStringList lines;
    for (const XWindows::Window& window : XWindows::all()) {
        if (!window.title.isEmpty())
            lines.append(QStringLiteral("%1 \"%2\" %3")
                             .arg(window.id, 0, 16)
                             .arg(window.title, window.viewable ? "viewable" : "unmapped"));
    }
    return lines.join(u'\n');
}

// One entry of the exported menu.
struct MenuItem {
    int id = 0;
    QString label;
    bool separator = false;
    bool enabled = true;
};

void readItem(const QDBusArgument& argument, QList<MenuItem>& items, bool isRoot) {
    MenuItem item;
    QVariantMap properties;
    argument.beginStructure();
    argument >> item.id >> properties;
    item.label = properties.value(QStringLiteral("label")).toString();
    item.separator = properties.value(QStringLiteral("type")).toString() == u"separator";
    item.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    if (!isRoot && properties.value(QStringLiteral("visible"), true).toBool())
        items.append(item);
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        readItem(child.variant().value<QDBusArgument>(), items, false);
    }
    argument.endArray();
    argument.endStructure();
}

// The running program as a child process, stopped at the end of the test if still running.
class RunningApp {
public:
    explicit RunningApp(const ShellSandbox& sandbox) : m_sandbox(sandbox) {}
    ~RunningApp() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start(const QStringList& arguments) {
        m_process.setProcessEnvironment(m_sandbox.environment());
        m_process.setProgram(hourwardProgram());
        m_process.setArguments(arguments);
        m_process.start();
        ASSERT_TRUE(m_process.waitForStarted(10'000));
    }

    // Waits for the end; the exit status, or nothing when it did not end normally in time.
    std::optional<int> finish(std::chrono::milliseconds limit = 20s) {
        if (!runUntil([&] { return m_process.state() == QProcess::NotRunning; }, limit))
            return std::nullopt;
        if (m_process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return m_process.exitCode();
    }

    void signal(int number) { ::kill(static_cast<pid_t>(m_process.processId()), number); }
    [[nodiscard]] bool running() const { return m_process.state() == QProcess::Running; }
    [[nodiscard]] QByteArray errors() { return m_process.readAllStandardError(); }

private:
    const ShellSandbox& m_sandbox;
    QProcess m_process;
};

// The program in a private home on this process's session bus and X server.
class DesktopSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "run inside a private session bus (dbus-run-session)";
        m_sandbox.setVariable(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
        m_sandbox.setVariable(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Two video meetings, an hour and two hours away; nothing else on the calendar.
        const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
        m_sandbox.writeFile(m_sandbox.data() + "/Hourward/calendars/Work/review.ics",
                            event("review", "Design_review & Q&A", now + 3600));
        m_sandbox.writeFile(m_sandbox.data() + "/Hourward/calendars/Work/retro.ics",
                            event("retro", "Retrospective", now + 7200));
    }

    void TearDown() override {
        // The name is free again before the next test starts its program.
        EXPECT_TRUE(runUntil([] { return !nameOwned(); }, 10s));
    }

    static QByteArray event(const char* uid, const char* title, double start) {
        const auto stamp = [](double at) {
            return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(at), QTimeZone::utc())
                .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
                .toLatin1();
        };
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hourward tests//EN\r\n"
               "BEGIN:VEVENT\r\nUID:" +
               QByteArray(uid) + "\r\nDTSTAMP:" + stamp(start) + "\r\nDTSTART:" + stamp(start) +
               "\r\nDTEND:" + stamp(start + 1800) + "\r\nSUMMARY:" + QByteArray(title) +
               "\r\nLOCATION:https://zoom.us/j/5550100" + QByteArray(uid).left(3).toHex() +
               "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }

    static bool nameOwned() {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(kBusName).value();
    }

    ShellSandbox m_sandbox{ShellSandbox::Bus::shared};
};

// With a tray host on the bus; it stays for the whole run, so the tests without one run apart.
class RunningAppTest : public DesktopSessionTest {
protected:
    static void SetUpTestSuite() {
        watcher = new StatusNotifierWatcher;
        ASSERT_TRUE(watcher->publish());
    }

    void SetUp() override {
        DesktopSessionTest::SetUp();
        m_itemsBefore = watcher->registeredItems().size();
    }

    // The tray item the program registered, once it has.
    QString trayItem() {
        EXPECT_TRUE(
            runUntil([&] { return watcher->registeredItems().size() > m_itemsBefore; }, 20s))
            << "the program registered no tray item";
        const QStringList items = watcher->registeredItems();
        return items.size() > m_itemsBefore ? items.last() : QString();
    }

    static QList<MenuItem> menu(const QString& item) {
        QDBusMessage call = QDBusMessage::createMethodCall(item, QStringLiteral("/MenuBar"),
                                                           QStringLiteral("com.canonical.dbusmenu"),
                                                           QStringLiteral("GetLayout"));
        call << 0 << -1 << QStringList();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        QList<MenuItem> items;
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
            readItem(reply.arguments().at(1).value<QDBusArgument>(), items, true);
        return items;
    }

    static QStringList labels(const QList<MenuItem>& items) {
        QStringList all;
        for (const MenuItem& item : items)
            all.append(item.separator ? QStringLiteral("---") : item.label);
        return all;
    }

    static void click(const QString& item, const QList<MenuItem>& items, const QString& label) {
        for (const MenuItem& entry : items) {
            if (entry.label != label)
                continue;
            QDBusMessage call = QDBusMessage::createMethodCall(
                item, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                QStringLiteral("Event"));
            call << entry.id << QStringLiteral("clicked")
                 << QVariant::fromValue(QDBusVariant(QString())) << 0u;
            const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
                << reply.errorMessage().toStdString();
            return;
        }
        ADD_FAILURE() << "no menu entry " << label.toStdString();
    }

    static inline StatusNotifierWatcher* watcher = nullptr;
    qsizetype m_itemsBefore = 0;
};

// A session with no tray host, as GNOME without the AppIndicator extension.
using RunningAppWithoutTrayTest = DesktopSessionTest;

TEST_F(RunningAppTest, TrayMenuFollowsTheModelAndQuits) {
    RunningApp app(m_sandbox);
    app.start({QStringLiteral("--background")});
    const QString item = trayItem();
    ASSERT_FALSE(item.isEmpty());

    // The first meeting that has not started, its time, then the commands. The labels are as
    // DBusMenu carries them: "_" marks a shortcut and "__" is an underscore, so a host shows the
    // title as it stands.
    const QString nextLine = QStringLiteral("Next: Design__review _& Q&A");
    QList<MenuItem> items;
    ASSERT_TRUE(runUntil(
        [&] {
            items = menu(item);
            return labels(items).contains(nextLine);
        },
        20s))
        << labels(items).join(u'|').toStdString();
    const QStringList shown = labels(items);
    const qsizetype next = shown.indexOf(nextLine);
    ASSERT_EQ(next, 1);
    EXPECT_FALSE(items.at(0).enabled) << "the status line is not a command";
    EXPECT_EQ(shown.mid(next + 2),
              (QStringList{"---", "Open Hourward", "Preview screen alert", "Check for updates…",
                           "Refresh calendars", "Pause screen alerts for 5 minutes", "---",
                           "Quit Hourward"}));
    EXPECT_EQ(XWindows::viewableCount(kWindowTitle), 0) << "--background opens no window";

    click(item, items, QStringLiteral("Pause screen alerts for 5 minutes"));
    EXPECT_TRUE(runUntil(
        [&] { return labels(menu(item)).contains(QStringLiteral("Resume screen alerts")); }));
    EXPECT_FALSE(labels(menu(item)).contains(QStringLiteral("Pause screen alerts for 5 minutes")));

    click(item, menu(item), QStringLiteral("Quit Hourward"));
    EXPECT_EQ(app.finish(), 0);
}

TEST_F(RunningAppTest, SecondStartRaisesTheFirstAndClosingKeepsItRunning) {
    RunningApp first(m_sandbox);
    first.start({QStringLiteral("--background")});
    ASSERT_FALSE(trayItem().isEmpty());
    ASSERT_TRUE(runUntil(&nameOwned, 20s));
    EXPECT_EQ(XWindows::viewableCount(kWindowTitle), 0);

    RunningApp second(m_sandbox);
    second.start({});
    EXPECT_EQ(second.finish(), 0);
    EXPECT_TRUE(runUntil([] { return XWindows::viewableCount(kWindowTitle) == 1; }, 20s))
        << "the running copy's window did not open";
    EXPECT_EQ(watcher->registeredItems().size(), m_itemsBefore + 1) << "one tray icon only";

    // Asked again while it stays open: a request that arrives while the window is still being
    // set up can go unanswered, as with a user's second click on a window manager's close button.
    ASSERT_TRUE(XWindows::requestClose(kWindowTitle));
    EXPECT_TRUE(runUntil(
        [] {
            XWindows::requestClose(kWindowTitle);
            return XWindows::viewableCount(kWindowTitle) == 0;
        },
        20s))
        << windowList().toStdString();
    runFor(500ms);
    EXPECT_TRUE(first.running()) << "closing the window must not quit";

    // Opened again, the window is a new one: it starts on the alert schedule, with no sheet left
    // open and the settings read afresh, not as the user left it.
    auto windowIDs = [] {
        QList<std::uint32_t> ids;
        for (const XWindows::Window& window : XWindows::all()) {
            if (window.title == kWindowTitle && window.viewable)
                ids.append(window.id);
        }
        return ids;
    };
    const QList<std::uint32_t> closed = [&] {
        QList<std::uint32_t> ids;
        for (const XWindows::Window& window : XWindows::all()) {
            if (window.title == kWindowTitle)
                ids.append(window.id);
        }
        return ids;
    }();
    RunningApp third(m_sandbox);
    third.start({});
    EXPECT_EQ(third.finish(), 0);
    ASSERT_TRUE(runUntil([&] { return windowIDs().size() == 1; }, 20s))
        << windowList().toStdString();
    EXPECT_FALSE(closed.contains(windowIDs().first())) << "the closed window was shown again";

    first.signal(SIGTERM);
    EXPECT_EQ(first.finish(), 0);
    QFile ledger(m_sandbox.data() + QStringLiteral("/Hourward/acknowledgments.json"));
    ASSERT_TRUE(ledger.open(QIODevice::ReadOnly)) << "the ledger is saved on the way out";
    EXPECT_FALSE(QJsonDocument::fromJson(ledger.readAll()).isNull());
}

TEST_F(RunningAppTest, StartFlagsChooseWhatOpens) {
    struct Case {
        QStringList arguments;
        int windows;
        bool alert;
    };
    for (const Case& c : {Case{{}, 1, false}, Case{{"--preview-overlay"}, 1, true}}) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        RunningApp app(m_sandbox);
        app.start(c.arguments);
        EXPECT_TRUE(
            runUntil([&] { return XWindows::viewableCount(kWindowTitle) == c.windows; }, 20s));
        if (c.alert) {
            // One panel on each of the two screens.
            EXPECT_TRUE(runUntil([] { return XWindows::viewableCount(kAlertTitle) == 2; }, 20s));
            // The first refresh ends meanwhile; the sample closes only through its buttons.
            runFor(4000ms);
            EXPECT_EQ(XWindows::viewableCount(kAlertTitle), 2) << "the sample alert closed itself";
        } else {
            runFor(1000ms);
            EXPECT_EQ(XWindows::viewableCount(kAlertTitle), 0);
        }
        app.signal(SIGINT);
        EXPECT_EQ(app.finish(), 0);
        EXPECT_TRUE(runUntil([] { return !nameOwned(); }, 10s));
    }
}

// Without a tray the window is the only way in: a second start, as the desktop entry does, opens it
// each time, and closing it keeps the program running.
TEST_F(RunningAppWithoutTrayTest, TheDesktopEntryOpensTheWindowAgain) {
    RunningApp first(m_sandbox);
    first.start({QStringLiteral("--background")});
    ASSERT_TRUE(runUntil(&nameOwned, 20s)) << first.errors().toStdString();
    EXPECT_EQ(XWindows::viewableCount(kWindowTitle), 0);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        RunningApp again(m_sandbox);
        again.start({});
        EXPECT_EQ(again.finish(), 0);
        EXPECT_TRUE(runUntil([] { return XWindows::viewableCount(kWindowTitle) == 1; }, 20s))
            << windowList().toStdString();
        EXPECT_TRUE(runUntil(
            [] {
                XWindows::requestClose(kWindowTitle);
                return XWindows::viewableCount(kWindowTitle) == 0;
            },
            20s))
            << windowList().toStdString();
        runFor(500ms);
        ASSERT_TRUE(first.running()) << "closing the window must not quit";
    }

    first.signal(SIGTERM);
    EXPECT_EQ(first.finish(), 0);
}

} // namespace
