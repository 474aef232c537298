/*
 * Collects displays the program might reach and tries them one at a time with a child process that
 * starts the same executable. A one-second tick gathers candidates from the start environment and,
 * through an asynchronous bus call, from the service manager; launches can add more through
 * offer(). Every source feeds consider(), which files a display under its key, and then tryNext(),
 * which picks one that is due. The probe's end comes back through the event loop and either emits
 * the result or records a failure and moves on. Once m_done is set, no further probe starts.
 */
#include "app/shell/display_watch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <chrono>

namespace {

Q_LOGGING_CATEGORY(lcWatch, "hourward.window")

using namespace std::chrono_literals;

// Often enough that a display is taken within a few seconds of appearing.
constexpr auto kLookInterval = 1s;
// A probe that has not answered by then counts as a failure.
constexpr auto kProbeLimit = 5s;
// A display that refused is tried again this soon, and after a few refusals less often.
constexpr qint64 kRetryMs = 2'000;
constexpr qint64 kSlowRetryMs = 30'000;
// Compared with the failure count: after failures one to four a display waits 2 s, from the fifth
// on 30 s.
constexpr int kQuickRetries = 5;

// QVariantMap iterates in key order, so equal values give equal keys however the map was filled:
// DISPLAY=:0 with XDG_SESSION_TYPE=x11 becomes those two entries joined by a newline.
QString keyOf(const QVariantMap& display) {
    QStringList parts;
    for (auto it = display.cbegin(); it != display.cend(); ++it)
        parts.append(it.key() + u'=' + it.value().toString());
    return parts.join(u'\n');
}

} // namespace

// The handlers are connected before the first look, which may already start a probe. A result
// needs the event loop, so a caller can connect to `found` after construction without missing it.
DisplayWatch::DisplayWatch(QProcessEnvironment start, QObject* parent)
    : QObject(parent), m_start(std::move(start)) {
    m_timer.setInterval(kLookInterval);
    connect(&m_timer, &QTimer::timeout, this, &DisplayWatch::look);
    m_probe.setProgram(QCoreApplication::applicationFilePath());
    m_probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_probe, &QProcess::finished, this, [this](int status, QProcess::ExitStatus how) {
        // Emptied before anything else, since tryNext() below may start the next probe and set it
        // again.
        const QString key = std::exchange(m_probing, QString());
        auto candidate = m_candidates.find(key);
        if (candidate == m_candidates.end() || m_done)
            return;
        // A probe killed at its time limit ends as a crash, so it takes the failure path whatever
        // its status.
        if (how == QProcess::NormalExit && status == 0) {
            m_done = true;
            m_timer.stop();
            qCInfo(lcWatch, "A display can be reached now (%s): Hourward moves to it",
                   qPrintable(QString(key).replace(u'\n', u' ')));
            // Built afresh from the candidate, so the probe marker that tryNext() adds does not
            // travel into the environment the program moves to.
            Q_EMIT found(environmentWith(candidate->display));
            return;
        }
        ++candidate->failures;
        // The wait counts from the end of the failed probe, not its start. The call after it gives
        // another candidate its turn without waiting for the tick.
        candidate->sinceTried.restart();
        tryNext();
    });
    connect(&m_probe, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess emits no `finished` for a program that failed to start, so the key is cleared
        // here. A crash does emit it, and that handler still needs the key.
        if (error == QProcess::FailedToStart)
            m_probing.clear();
    });
    m_timer.start();
    look();
}

DisplayWatch::~DisplayWatch() {
    // Qt warns when a QProcess is destroyed with its child still running, so the probe is ended
    // first and given up to a second to go.
    if (m_probe.state() != QProcess::NotRunning) {
        m_probe.kill();
        m_probe.waitForFinished(1000);
    }
}

QStringList DisplayWatch::displayVariables() {
    return {QStringLiteral("DISPLAY"), QStringLiteral("XAUTHORITY"),
            QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("XDG_SESSION_TYPE"),
            QStringLiteral("XDG_CURRENT_DESKTOP")};
}

QVariantMap DisplayWatch::displayOf(const QProcessEnvironment& environment) {
    QVariantMap display;
    for (const QString& name : displayVariables()) {
        const QString value = environment.value(name);
        // An empty variable counts as unset; otherwise the same display could be filed under two
        // keys.
        if (!value.isEmpty())
            display.insert(name, value);
    }
    return display;
}

void DisplayWatch::offer(const QVariantMap& display) {
    // Reduced to the known names and non-empty values, so an offer gets the same key as
    // displayOf() would give that display.
    QVariantMap kept;
    for (const QString& name : displayVariables()) {
        const QString value = display.value(name).toString();
        if (!value.isEmpty())
            kept.insert(name, value);
    }
    consider(kept);
    // Offered by a launch that could reach it: tried now, not after an earlier refusal's wait.
    m_candidates[keyOf(kept)].failures = 0;
    // An invalid timer means no wait in tryNext(). If another probe is running, the offer gets its
    // chance when that one ends or at a later tick.
    m_candidates[keyOf(kept)].sinceTried.invalidate();
    tryNext();
}

void DisplayWatch::look() {
    // After the first tick this finds the key already filed and changes nothing; repeated ticks
    // matter because tryNext() checks again whether the display has appeared.
    consider(displayOf(m_start));
    readManagerEnvironment();
    tryNext();
}

void DisplayWatch::readManagerEnvironment() {
    // The user's service manager holds the environment a desktop imports once its display is up;
    // a program it started earlier never sees it otherwise.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.systemd1"), QStringLiteral("/org/freedesktop/systemd1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.systemd1.Manager") << QStringLiteral("Environment");
    // Where no such service runs, the call must fail rather than have the bus try to start one.
    call.setAutoStartService(false);
    auto* pending =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* watcher) {
                watcher->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *watcher;
                if (reply.isError() || m_done)
                    return;
                QProcessEnvironment imported;
                for (const QString& entry : reply.value().variant().toStringList()) {
                    // Split at the first equals sign, so "A=b=c" gives A the value "b=c"; an entry
                    // without a name is skipped.
                    const qsizetype equals = entry.indexOf(u'=');
                    if (equals > 0)
                        imported.insert(entry.left(equals), entry.mid(equals + 1));
                }
                const QVariantMap display = displayOf(imported);
                // A session type or an authority file alone names no display to connect to.
                if (display.contains(QStringLiteral("DISPLAY")) ||
                    display.contains(QStringLiteral("WAYLAND_DISPLAY"))) {
                    consider(display);
                    tryNext();
                }
            });
}

void DisplayWatch::consider(const QVariantMap& display) {
    if (display.isEmpty())
        return;
    const QString key = keyOf(display);
    // A known display keeps its record. Replacing it would reset its failures and its wait on each
    // tick, and the slower retry would never be reached.
    if (!m_candidates.contains(key))
        m_candidates.insert(key, Candidate{display, 0, {}});
}

// Lays a candidate over the start environment. If it names an X or Wayland display, display
// variables it lacks are removed: a candidate with just WAYLAND_DISPLAY must not inherit the old
// DISPLAY and XAUTHORITY. If it names neither, the start's values stay.
QProcessEnvironment DisplayWatch::environmentWith(const QVariantMap& display) const {
    QProcessEnvironment environment = m_start;
    for (const QString& name : displayVariables()) {
        if (display.contains(name))
            environment.insert(name, display.value(name).toString());
        else if (display.contains(QStringLiteral("DISPLAY")) ||
                 display.contains(QStringLiteral("WAYLAND_DISPLAY")))
            environment.remove(name);
    }
    return environment;
}

bool DisplayWatch::plausible(const QProcessEnvironment& environment) {
    // Cheap checks first, so that watching for hours starts a probe only when a display may be
    // there: the X server's local socket, the compositor's socket.
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    if (display.startsWith(u':')) {
        // Drops the screen number: ":0.1" gives "0", hence the socket X0. If that is absent, the
        // Wayland check below still decides.
        const QString number = display.mid(1).section(u'.', 0, 0);
        if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + number))
            return true;
    } else if (!display.isEmpty()) {
        // A display with a host part has no local socket to look for, so the probe has to find
        // out.
        return true;
    }
    const QString wayland = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (wayland.isEmpty())
        return false;
    // A relative name is resolved in the runtime folder, as Wayland clients do. That folder comes
    // from the start environment, since candidates do not carry it.
    const QString path =
        QDir::isAbsolutePath(wayland)
            ? wayland
            : environment.value(QStringLiteral("XDG_RUNTIME_DIR")) + u'/' + wayland;
    return QFileInfo::exists(path);
}

// Starts at most one probe, because all candidates share m_probe. Those still waiting or not
// plausible are passed over, and a later call looks at them again.
void DisplayWatch::tryNext() {
    if (m_done || m_probe.state() != QProcess::NotRunning)
        return;
    for (auto it = m_candidates.begin(); it != m_candidates.end(); ++it) {
        Candidate& candidate = it.value();
        const qint64 wait = candidate.failures < kQuickRetries ? kRetryMs : kSlowRetryMs;
        if (candidate.sinceTried.isValid() && candidate.sinceTried.elapsed() < wait)
            continue;
        QProcessEnvironment environment = environmentWith(candidate.display);
        if (!plausible(environment))
            continue;
        environment.insert(QStringLiteral("HOURWARD_DISPLAY_PROBE"), QStringLiteral("1"));
        m_probing = it.key();
        // Restarted before the launch, so that a probe that cannot even start also has to wait
        // before its next try.
        candidate.sinceTried.restart();
        m_probe.setProcessEnvironment(environment);
        m_probe.start();
        // The key is compared because, when the limit expires, the process may already be probing
        // another display. With m_probe as context, the callback is dropped once the watch is
        // destroyed.
        QTimer::singleShot(kProbeLimit, &m_probe, [this, key = it.key()] {
            if (m_probing == key && m_probe.state() != QProcess::NotRunning)
                m_probe.kill();
        });
        return;
    }
}
