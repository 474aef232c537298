#include "app/alert/layer_shell_panels.h"
#include "app/alert/wayland/wayland_session.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A compositor that accepts every connection and never says a word, as one that hangs does.
class SilentCompositor {
public:
    explicit SilentCompositor(const QString& path) {
        m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        std::copy_n(name.constData(), std::min<qsizetype>(name.size(), sizeof address.sun_path - 1),
                    address.sun_path);
        m_ready = bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  listen(m_listener, 8) == 0;
        m_thread = std::thread([this] {
            for (;;) {
                const int client = accept(m_listener, nullptr, nullptr);
                if (client < 0)
                    return;
                m_clients.push_back(client);
                ++m_accepted;
            }
        });
    }
    ~SilentCompositor() {
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
        for (int client : m_clients)
            close(client);
    }
    SilentCompositor(const SilentCompositor&) = delete;
    SilentCompositor& operator=(const SilentCompositor&) = delete;

    bool ready() const { return m_ready; }
    int accepted() const { return m_accepted; }

private:
    int m_listener = -1;
    bool m_ready = false;
    std::vector<int> m_clients;
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

class WaylandSessionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid());
        m_previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        m_previousDisplay = qgetenv("WAYLAND_DISPLAY");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qputenv("WAYLAND_DISPLAY", "wayland-silent");
    }
    void TearDown() override {
        qputenv("XDG_RUNTIME_DIR", m_previousRuntime);
        qputenv("WAYLAND_DISPLAY", m_previousDisplay);
    }

    QTemporaryDir m_runtime;
    QByteArray m_previousRuntime;
    QByteArray m_previousDisplay;
};

Meeting meeting(double start) {
    Meeting m;
    m.id = QString(64, 'c');
    m.title = QStringLiteral("Standup");
    m.start = start;
    m.end = start + 1800;
    m.calendar = QStringLiteral("Work");
    m.source = QStringLiteral("mac");
    return m;
}

// The alert connects on the thread that runs the one-second pass (and the phone alerts and the
// ledger with it): a compositor that never answers must cost that thread a bounded wait, and
// only now and then, not a hang.
TEST_F(WaylandSessionTest, ACompositorThatNeverAnswersHoldsNothingUp) {
    SilentCompositor compositor(m_runtime.filePath(QStringLiteral("wayland-silent")));
    ASSERT_TRUE(compositor.ready());

    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaylandSession::offersLayerShell());
    EXPECT_EQ(WaylandSession::connect(), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 30s);
    EXPECT_EQ(compositor.accepted(), 2);

    ManualClock clock{1'710'406'800};
    LayerShellPanels panels(
        clock, [](const QUrl&) { return false; }, [] { return true; });
    EXPECT_FALSE(panels.open(
        meeting(clock.now() + 60), [] {}, [] {}));
    // The next passes come a second apart; they do not wait for the same silence again.
    EXPECT_FALSE(panels.open(
        meeting(clock.now() + 60), [] {}, [] {}));
    EXPECT_EQ(compositor.accepted(), 3);
    EXPECT_EQ(panels.panelCount(), 0u);
}

} // namespace
