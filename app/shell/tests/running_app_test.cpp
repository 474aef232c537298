// The tray application as a user's desktop runs it: a private session bus with a tray host, a real
// X server, the real program in a private home with a calendar of its own.
#include "app/platform/settings.h"
#include "app/testing/qml_warnings.h"
#include "notification_service.h"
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
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <csignal>
#include <optional>

namespace {

using namespace std::chrono_literals;

const QString kWindowTitle = QStringLiteral("Hourward");
const QString kAlertTitle = QStringLiteral("Hourward meeting alert");
// The program owns this name while it runs, and the tests read it both ways: owned means a copy is
// up and can take requests, free means the next start will be a first copy.
const QString kBusName = QStringLiteral("dev.hourward.Hourward");

// The windows of the X server, for failure messages.
QString windowList() {
    QStringList lines;
    for (const XWindows::Window& window : XWindows::all()) {
        // The tests find windows by title, so a window without one tells nothing about a failed
        // lookup. Ids are printed in base 16: 4194305 reads 400001.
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
    // The menu protocol leaves out properties that hold their default, so an entry that says
    // nothing about it is enabled. Visibility is read the same way in readItem().
    bool enabled = true;
};

// Flattens the menu tree depth first, each entry ahead of its children: a root holding A, with a
// child A1, and B gives A, A1, B. The root is only the container and is not listed. A hidden entry
// is left out too, but its children are still visited.
void readItem(const QDBusArgument& argument, QList<MenuItem>& items, bool isRoot) {
    MenuItem item;
    QVariantMap properties;
    // The reads must follow the wire layout of a menu node: a structure of id, property map and
    // array of children.
    argument.beginStructure();
    argument >> item.id >> properties;
    item.label = properties.value(QStringLiteral("label")).toString();
    item.separator = properties.value(QStringLiteral("type")).toString() == u"separator";
    item.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    if (!isRoot && properties.value(QStringLiteral("visible"), true).toBool())
        items.append(item);
    argument.beginArray();
    while (!argument.atEnd()) {
        // Children come wrapped in variants because the node type is recursive. The variant's
        // content is still undecoded, so it goes into the recursion as an argument of its own.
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
    explicit RunningApp(const ShellSandbox& sandbox) : m_sandbox(sandbox) {
        QObject::connect(&m_process, &QProcess::readyReadStandardError,
                         [this] { m_errors += m_process.readAllStandardError(); });
    }
    // A view the program opened that warned fails the test, whatever else it showed.
    ~RunningApp() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        const QStringList warned = QmlWarnings::qmlLines(errors());
        EXPECT_TRUE(warned.isEmpty()) << "QML warned in the program:\n"
                                      << warned.join(QLatin1Char('\n')).toStdString();
    }

    void start(const QStringList& arguments) {
        // The environment has to be complete before the start; a variable set in the sandbox
        // afterwards does not reach this process.
        m_process.setProcessEnvironment(m_sandbox.environment());
        m_process.setProgram(hourwardProgram());
        m_process.setArguments(arguments);
        m_process.start();
        // A fatal assertion needs a function that returns void, and it ends this function only,
        // not the test that called it.
        ASSERT_TRUE(m_process.waitForStarted(10'000));
    }

    // Waits for the end; the exit status, or nothing when it did not end normally in time.
    std::optional<int> finish(std::chrono::milliseconds limit = 30s) {
        if (!runUntil([&] { return m_process.state() == QProcess::NotRunning; }, limit))
            return std::nullopt;
        if (m_process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return m_process.exitCode();
    }

    void signal(int number) { ::kill(static_cast<pid_t>(m_process.processId()), number); }
    [[nodiscard]] bool running() const { return m_process.state() == QProcess::Running; }
    [[nodiscard]] QByteArray errors() {
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }

private:
    const ShellSandbox& m_sandbox;
    QProcess m_process;
    QByteArray m_errors;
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
        // Stamps are in UTC, so the moment stays the same although the sandbox runs the program in
        // another zone. 1700000000 becomes 20231114T221320Z.
        const auto stamp = [](double at) {
            return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(at), QTimeZone::utc())
                .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
                .toLatin1();
        };
        // Calendar lines end in CR LF, as the format demands. The first three letters of the uid,
        // in hexadecimal, give each meeting its own number: "review" adds 726576 and "retro" adds
        // 726574.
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

// The alert's choices in the running program: a three-minute lead, a heads-up five minutes
// ahead through the session's notification service, and "When it starts" chosen from the
// alert's menu with the keyboard.
class RunningAppChoicesTest : public DesktopSessionTest {
protected:
    // Types one key into whatever holds the keyboard, as a person would (XTest).
    static void type(const char* key) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QString::fromLatin1(key)});
    }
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
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // recorded here and the empty result lets the caller stop.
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
        // Parent 0 is the root, depth -1 asks for all levels, and an empty name list asks for all
        // properties.
        call << 0 << -1 << QStringList();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        QList<MenuItem> items;
        // A good reply holds the layout's revision and then the root node. An error gives an empty
        // list, which a polling caller treats as not ready yet.
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
            readItem(reply.arguments().at(1).value<QDBusArgument>(), items, true);
        return items;
    }

    // Gives one text per entry, separators included, so an index into the result is also an index
    // into the items and a comparison checks the grouping as well.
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
            // The arguments are entry id, event name, event data and timestamp. The data must be a
            // variant even when it carries nothing, and the suffix on 0u makes the timestamp the
            // unsigned type the method's signature has.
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

// A calendar published at a plain-http address on this computer's loopback (the one place a
// feed may be read without encryption), answering every request with the feed of the moment.
class LoopbackFeedServer : public QObject {
public:
    LoopbackFeedServer() {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_received += socket->readAll();
                    if (!m_received.contains("\r\n\r\n"))
                        return;
                    m_received.clear();
                    ++requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/calendar\r\n"
                                  "Connection: close\r\nContent-Length: " +
                                  QByteArray::number(feed.size()) + "\r\n\r\n" + feed);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    [[nodiscard]] QByteArray address(const char* path) const {
        return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()) + path;
    }

    QByteArray feed;
    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_received;
};

// With the user's keyring on the bus: the feed's address is kept there.
using FeedAppTest = RunningAppTest;

TEST_F(FeedAppTest, AMeetingAddedToAFeedAlertsOneMinuteBeforeAfterOneFetch) {
    LoopbackFeedServer server;
    const auto calendarOf = [](const QByteArray& events) {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hourward tests//EN\r\n" + events +
               "END:VCALENDAR\r\n";
    };
    const auto unwrap = [](const QByteArray& file) {
        const qsizetype from = file.indexOf("BEGIN:VEVENT");
        return file.mid(from, file.indexOf("END:VCALENDAR") - from);
    };
    const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    server.feed = calendarOf(unwrap(event("later", "Planning", now + 5 * 3600)));

    // Added from the command line, the address on standard input.
    const QByteArray address = server.address("/private-7d2c1f/basic.ics");
    const ProgramRun added =
        m_sandbox.run({QStringLiteral("--add-calendar-url"), QStringLiteral("Work")}, address);
    ASSERT_TRUE(added.finished);
    EXPECT_EQ(added.status, 0) << added.outputText().toStdString();
    EXPECT_EQ(added.lines(), QStringList{QStringLiteral("Added Work · 127.0.0.1.")});
    EXPECT_EQ(server.requests, 1);

    RunningApp app(m_sandbox);
    app.start({QStringLiteral("--background")});
    const QString item = trayItem();
    ASSERT_FALSE(item.isEmpty());
    ASSERT_TRUE(runUntil(&nameOwned, 20s));
    ASSERT_TRUE(runUntil([&] { return server.requests >= 2; }, 30s)) << "no fetch at start";

    // A video meeting appears on the server; the user refreshes, and one fetch brings it.
    const double start = static_cast<double>(QDateTime::currentSecsSinceEpoch()) + 90;
    server.feed = calendarOf(unwrap(event("later", "Planning", now + 5 * 3600)) +
                             unwrap(event("standup", "Feed stand-up", start)));
    const int fetchesBefore = server.requests;
    // "Refresh calendars" as the desktop entry's action asks for it: the tray menu's entries are
    // numbered anew whenever the menu changes, which a fetch in progress may make it do.
    QDBusMessage refresh = QDBusMessage::createMethodCall(
        kBusName, QStringLiteral("/dev/hourward/Hourward"),
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"));
    refresh << QStringLiteral("refresh") << QVariantList() << QVariantMap();
    const QDBusMessage refreshed = QDBusConnection::sessionBus().call(refresh);
    ASSERT_EQ(refreshed.type(), QDBusMessage::ReplyMessage)
        << refreshed.errorMessage().toStdString();
    ASSERT_TRUE(runUntil([&] { return server.requests > fetchesBefore; }, 30s))
        << app.errors().toStdString();
    ASSERT_TRUE(runUntil(
        [&] { return labels(menu(item)).contains(QStringLiteral("Next: Feed stand-up")); }, 30s))
        << labels(menu(item)).join(u'|').toStdString();
    EXPECT_EQ(server.requests, fetchesBefore + 1);

    // The alert covers both screens one minute before the start, not earlier.
    ASSERT_TRUE(runUntil([] { return XWindows::viewableCount(kAlertTitle) == 2; }, 120s))
        << windowList().toStdString();
    const double shownAt = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
    EXPECT_GE(shownAt, start - 61);
    EXPECT_LE(shownAt, start - 50);

    // The address itself went nowhere: not into the settings file, not onto standard error.
    QFile settings(m_sandbox.config() + QStringLiteral("/Hourward/Hourward.conf"));
    if (settings.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(settings.readAll().contains("private-7d2c1f"));
    }
    app.signal(SIGTERM);
    EXPECT_TRUE(app.finish().has_value());
    EXPECT_FALSE(app.errors().contains("private-7d2c1f"));
    EXPECT_FALSE(added.errors.contains("private-7d2c1f"));
}

TEST_F(FeedAppTest, TheCommandLineAddsListsAndRemovesCalendarsByAddress) {
    LoopbackFeedServer server;
    server.feed =
        event("soon", "Review", static_cast<double>(QDateTime::currentSecsSinceEpoch()) + 3 * 3600);
    const auto run = [&](const QStringList& arguments, const QByteArray& input = {}) {
        return m_sandbox.run(arguments, input);
    };
    const struct {
        QStringList arguments;
        QByteArray input;
        int status;
        QString line;
    } cases[] = {
        {{"--add-calendar-url", "Office"},
         "http://calendar.example.org/a.ics",
         2,
         "That is not a calendar address. Paste an https:// or webcal:// address on standard "
         "input."},
        {{"--add-calendar-url", "Office"},
         server.address("/office.ics"),
         0,
         "Added Office · 127.0.0.1."},
        {{"--add-calendar-url", "office"},
         server.address("/other.ics"),
         2,
         "A calendar with that name or address is already added."},
        {{"--remove-calendar-url", "Home"}, {}, 2, "No calendar by address is named Home."},
    };
    for (const auto& one : cases) {
        const ProgramRun ran = run(one.arguments, one.input);
        ASSERT_TRUE(ran.finished);
        EXPECT_EQ(ran.status, one.status) << ran.outputText().toStdString();
        EXPECT_EQ(ran.lines().value(0), one.line);
    }

    const ProgramRun status = run({QStringLiteral("--calendar-status")});
    EXPECT_EQ(status.status, 0) << status.outputText().toStdString();
    // The keyring lives for the whole run: other tests' calendars may be listed too.
    const QStringList feedLines =
        status.lines().filter(QStringLiteral("Calendar by address Office"));
    ASSERT_EQ(feedLines.size(), 1) << status.outputText().toStdString();
    EXPECT_TRUE(feedLines.first().startsWith(
        QStringLiteral("Calendar by address Office · 127.0.0.1: last read ")))
        << feedLines.first().toStdString();
    EXPECT_TRUE(feedLines.first().endsWith(QStringLiteral("; 1 event; 1 upcoming meeting.")))
        << feedLines.first().toStdString();
    EXPECT_FALSE(status.output.contains("office.ics"));

    const ProgramRun removed =
        run({QStringLiteral("--remove-calendar-url"), QStringLiteral("Office")});
    EXPECT_EQ(removed.status, 0);
    EXPECT_EQ(removed.lines(), QStringList{QStringLiteral("Removed Office.")});
    EXPECT_TRUE(run({QStringLiteral("--calendar-status")})
                    .lines()
                    .filter(QStringLiteral("Calendar by address Office"))
                    .isEmpty());
}

// The desktop's notification service, as far as the program uses it: the notifications it was
// asked to show.
class NotificationRecorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    bool publish() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                  QDBusConnection::ExportAllSlots) &&
               bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    QStringList summaries;
    QStringList bodies;

public Q_SLOTS:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        summaries.append(summary);
        bodies.append(body);
        return uint(summaries.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

// A session with no tray host, as GNOME without the AppIndicator extension, and a notification
// service.
class RunningAppWithoutTrayTest : public DesktopSessionTest {
protected:
    static void SetUpTestSuite() {
        notifications = new NotificationRecorder;
        ASSERT_TRUE(notifications->publish());
    }
    static inline NotificationRecorder* notifications = nullptr;
};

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
                           "Refresh calendars", "Pause screen alerts for 5 minutes",
                           "Pause screen alerts longer", "For 1 hour", "Until tomorrow",
                           "Until I resume", "---", "Quit Hourward"}));
    EXPECT_EQ(XWindows::viewableCount(kWindowTitle), 0) << "--background opens no window";

    // The click goes through the bus to the program and the menu comes back the same way, behind
    // whatever else a loaded machine runs: a bound of tens of seconds, not the expected time.
    click(item, items, QStringLiteral("Pause screen alerts for 5 minutes"));
    EXPECT_TRUE(runUntil(
        [&] { return labels(menu(item)).contains(QStringLiteral("Resume screen alerts")); }, 30s));
    EXPECT_FALSE(labels(menu(item)).contains(QStringLiteral("Pause screen alerts for 5 minutes")));
    // The pause says until when, five minutes from the click.
    const QStringList paused = labels(menu(item));
    EXPECT_TRUE(std::any_of(paused.begin(), paused.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("Screen alerts paused until "));
    })) << paused.join(u'|').toStdString();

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

// A keyring that takes the name and never answers: at a stop, the reads under way (each waits out
// its limit) must neither keep the program from ending nor crash it on the way out.
TEST_F(RunningAppWithoutTrayTest, AStopWithKeyringCallsInFlightEndsCleanly) {
    QProcess keyring;
    keyring.start(QStringLiteral(STUCK_SECRET_SERVICE), {});
    ASSERT_TRUE(keyring.waitForReadyRead(10'000));
    for (const int stop : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(stop);
        RunningApp app(m_sandbox);
        app.start({QStringLiteral("--background")});
        ASSERT_TRUE(runUntil(&nameOwned, 20s)) << app.errors().toStdString();
        // The credentials' first reads are under way now, and stay so for seconds.
        runFor(500ms);
        app.signal(stop);
        EXPECT_EQ(app.finish(), 0) << app.errors().toStdString();
        EXPECT_TRUE(runUntil([] { return !nameOwned(); }, 10s));
    }
    keyring.kill();
    keyring.waitForFinished(5000);
}

// Without a tray the window is the only way in: a second start, as the desktop entry does, opens it
// each time, and closing it keeps the program running.
TEST_F(RunningAppWithoutTrayTest, TheDesktopEntryOpensTheWindowAgain) {
    RunningApp first(m_sandbox);
    first.start({QStringLiteral("--background")});
    ASSERT_TRUE(runUntil(&nameOwned, 20s)) << first.errors().toStdString();
    EXPECT_EQ(XWindows::viewableCount(kWindowTitle), 0);
    // Running unseen, it says so once, and how to open it.
    ASSERT_TRUE(runUntil([] { return !notifications->summaries.isEmpty(); }, 30s))
        << "no notification of the background start";
    runFor(1000ms);
    EXPECT_EQ(notifications->summaries, QStringList{"Hourward is running"});
    EXPECT_TRUE(notifications->bodies.first().contains("open Hourward from your applications"));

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

TEST_F(RunningAppChoicesTest, ALongerLeadAHeadsUpAndASnoozeUntilTheStart) {
    NotificationService notifications(true);
    ASSERT_TRUE(notifications.registered());
    // The meeting three minutes and a few seconds away; the heads-up is due at once.
    const double begins = std::ceil(static_cast<double>(QDateTime::currentSecsSinceEpoch()) + 192);
    m_sandbox.writeFile(m_sandbox.data() + "/Hourward/calendars/Work/planning.ics",
                        event("planning", "Quarterly planning", begins));
    m_sandbox.configure([](Settings& settings) {
        settings.setAlertLeadSeconds(180);
        settings.setHeadsUpMinutes(5);
    });
    RunningApp app(m_sandbox);
    app.start({QStringLiteral("--background")});

    // Without a tray the program also says once that it runs: the heads-up is told by its title.
    const auto headsUp = [&]() -> std::optional<NotificationService::Shown> {
        for (const NotificationService::Shown& shown : notifications.shown()) {
            if (shown.summary == QStringLiteral("Quarterly planning"))
                return shown;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(runUntil([&] { return headsUp().has_value(); }, 30s)) << app.errors().toStdString();
    EXPECT_TRUE(headsUp()->actions.contains(QStringLiteral("join")));

    // The screen alert three minutes before, and the notification makes way for it.
    ASSERT_TRUE(runUntil([] { return XWindows::viewableCount(kAlertTitle) == 2; }, 40s))
        << windowList().toStdString();
    const double shownAt = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
    EXPECT_NEAR(shownAt, begins - 180, 3);
    EXPECT_TRUE(runUntil([&] { return !notifications.onScreen().contains(headsUp()->id); }, 10s));

    // Past the input guard: Tab to "Other times…", open it, Tab to "When it starts", press it.
    runFor(1500ms);
    for (int i = 0; i < 4; ++i)
        type("Tab");
    type("Return");
    runFor(300ms);
    type("Tab");
    type("Tab");
    type("Return");
    ASSERT_TRUE(runUntil([] { return XWindows::viewableCount(kAlertTitle) == 0; }, 10s))
        << "the snooze did not close the alert";

    // Back at the start, and not before.
    ASSERT_TRUE(runUntil(
        [&] { return static_cast<double>(QDateTime::currentSecsSinceEpoch()) >= begins - 3; },
        200s));
    EXPECT_EQ(XWindows::viewableCount(kAlertTitle), 0);
    ASSERT_TRUE(runUntil([] { return XWindows::viewableCount(kAlertTitle) == 2; }, 15s));
    const double back = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
    EXPECT_NEAR(back, begins, 3);

    runFor(1500ms);
    type("Return");
    ASSERT_TRUE(runUntil([] { return XWindows::viewableCount(kAlertTitle) == 0; }, 10s));
    const auto acknowledged = [&] {
        QFile ledger(m_sandbox.data() + "/Hourward/acknowledgments.json");
        if (!ledger.open(QIODevice::ReadOnly))
            return false;
        const QJsonObject records = QJsonDocument::fromJson(ledger.readAll()).object();
        return std::any_of(records.begin(), records.end(), [](const QJsonValue& record) {
            return record.toObject().value(QStringLiteral("acknowledged")).toBool();
        });
    };
    EXPECT_TRUE(runUntil(acknowledged, 10s));
    app.signal(SIGTERM);
    EXPECT_EQ(app.finish(), 0);
}

} // namespace

#include "running_app_test.moc"
