/*
 * Shows one meeting notification through asynchronous calls to the desktop's notification service
 * and routes its button presses back to the caller. The first show() asks what the service can do
 * before notify() sends anything; later ones use the remembered answer. The id in the service's
 * reply ties everything together: it lets the next notification replace this one, lets withdraw()
 * close it, and tells its signals from those of other programs. While that id is pending, new
 * meetings and withdrawals are noted and acted on when the reply arrives.
 */
#include "app/shell/heads_up_notification.h"

#include "app/ui/dashboard/agenda_text.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// Sent with the buttons in notify() and returned by the service in invoked(), so both must use the
// same keys.
const QString kJoin = QStringLiteral("join");
const QString kSnooze = QStringLiteral("snooze");

QString body(const Meeting& meeting) {
    return QStringLiteral("Starts at ") + AgendaText::timeOfDay(meeting.start) +
           QStringLiteral(" · ") + meeting.calendar;
}

} // namespace

HeadsUpNotification::HeadsUpNotification(QDBusConnection bus, UrlOpener openURL, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_openURL(std::move(openURL)) {
    if (!m_openURL)
        m_openURL = [](const QUrl& url) {
            return QDesktopServices::openUrl(url);
        };
    // Bus signals are bound to slots by signature text, so the slots' parameters must keep
    // matching the signals' arguments: an id and a key here, an id and a reason below.
    m_bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                  SLOT(invoked(uint, QString)));
    m_bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                  SLOT(closed(uint, uint)));
}

HeadsUpNotification::~HeadsUpNotification() {
    // Once this object is gone nobody would answer the buttons, so a notification with a known id
    // is closed.
    withdraw();
}

void HeadsUpNotification::show(const Meeting& meeting, std::function<void()> join,
                               std::function<void()> snooze) {
    m_join = std::move(join);
    m_snooze = std::move(snooze);
    // Without a link, notify() leaves out the Join button and invoked() ignores its key.
    m_link = meeting.joinURL ? Meeting::safeJoinURL(*meeting.joinURL) : std::nullopt;
    // A new meeting overrides an earlier withdrawal; otherwise the reply still pending would take
    // the notification down.
    m_withdrawnEarly = false;
    if (m_actions) {
        notify(meeting, *m_actions);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kService,
                                                       QStringLiteral("GetCapabilities"))),
        this);
    // The meeting is captured by value, because the caller's reference may be gone when the answer
    // arrives.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, meeting](QDBusPendingCallWatcher* call) {
                const QDBusPendingReply<QStringList> reply = *call;
                call->deleteLater();
                // An error counts as "no buttons". Either answer is kept, so later calls skip the
                // question.
                m_actions = !reply.isError() && reply.value().contains(QStringLiteral("actions"));
                if (!m_withdrawnEarly)
                    notify(meeting, *m_actions);
            });
}

void HeadsUpNotification::notify(const Meeting& meeting, bool withButtons) {
    if (m_inFlight) {
        // One slot, and the latest wins: if B and C arrive while A is being sent, B is overwritten
        // and C then replaces A.
        m_next = meeting;
        return;
    }
    m_inFlight = true;
    // The protocol wants a flat list of key and label in turn: "join", "Join", "snooze", "Snooze".
    QStringList actions;
    if (withButtons) {
        if (m_link)
            actions << kJoin << QStringLiteral("Join");
        actions << kSnooze << QStringLiteral("Snooze");
    }
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral("dev.hourward.Hourward")},
        {QStringLiteral("category"), QStringLiteral("presence")},
        // Kept until it is withdrawn: the alert follows within minutes.
        {QStringLiteral("resident"), true}};
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // m_id is the notification to replace, 0 for a new one. The closing 0 is the timeout and means
    // that it does not expire.
    message << QStringLiteral("Hourward") << m_id << QStringLiteral("dev.hourward.Hourward")
            << meeting.title << body(meeting) << actions << hints << 0;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                const QDBusPendingReply<uint> reply = *call;
                call->deleteLater();
                // Cleared first, since both withdraw() and notify() below would otherwise just
                // defer again.
                m_inFlight = false;
                if (!reply.isError())
                    m_id = reply.value();
                // Withdrawn before the service answered: take it down now that it has an id.
                if (m_withdrawnEarly) {
                    withdraw();
                    return;
                }
                if (std::optional<Meeting> next = std::exchange(m_next, std::nullopt))
                    notify(*next, m_actions.value_or(false));
            });
}

void HeadsUpNotification::withdraw() {
    // Dropped even when closing has to wait, so a press in the meantime runs nothing.
    m_join = {};
    m_snooze = {};
    m_next.reset();
    if (m_id == 0 || m_inFlight) {
        m_withdrawnEarly = true;
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kService,
                                                          QStringLiteral("CloseNotification"));
    // The id is forgotten as it is sent: the next notification is a new one, and late signals for
    // the old id are ignored.
    message << std::exchange(m_id, 0u);
    m_bus.asyncCall(message);
}

void HeadsUpNotification::invoked(uint id, const QString& key) {
    if (id == 0 || id != m_id)
        return;
    if (key == kJoin && m_link && m_join) {
        // Opened before the callback runs, as a callback that calls show() would change m_link.
        m_openURL(*m_link);
        // Moved out before the call, so a second press does nothing and the callback may itself
        // call show() or withdraw() without destroying the function being run.
        std::exchange(m_join, {})();
    } else if (key == kSnooze && m_snooze) {
        std::exchange(m_snooze, {})();
    }
}

void HeadsUpNotification::closed(uint id, uint /*reason*/) {
    // Dismissed by the user or expired: the next one is a new notification.
    if (id != 0 && id == m_id)
        m_id = 0;
}
