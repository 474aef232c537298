#pragma once

#include "app/model/heads_up_notice.h"

#include <QDBusConnection>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

// The heads-up as a freedesktop notification on the session bus: the meeting's title, when it
// starts and its calendar, with "Join" and "Snooze" buttons where the notification service shows
// buttons. One notification, replaced in place; without a service nothing is shown.
class HeadsUpNotification final : public QObject, public HeadsUpNotice {
    Q_OBJECT

public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    // `openURL` opens the meeting's link when the user joins (the desktop's browser by default).
    explicit HeadsUpNotification(QDBusConnection bus, UrlOpener openURL = {},
                                 QObject* parent = nullptr);
    ~HeadsUpNotification() override;

    void show(const Meeting& meeting, std::function<void()> join,
              std::function<void()> snooze) override;
    void withdraw() override;

private Q_SLOTS:
    void invoked(uint id, const QString& key);
    void closed(uint id, uint reason);

private:
    void notify(const Meeting& meeting, bool withButtons);

    QDBusConnection m_bus;
    UrlOpener m_openURL;
    // Asked once: whether the service draws buttons.
    std::optional<bool> m_actions;
    // The service's id of the notification on screen, 0 for none (the protocol's "new").
    uint m_id = 0;
    // A request is on its way and its id not known yet: what comes meanwhile waits for it, so
    // that it replaces rather than stacks.
    bool m_inFlight = false;
    std::optional<Meeting> m_next;
    bool m_withdrawnEarly = false;
    std::optional<QUrl> m_link;
    std::function<void()> m_join;
    std::function<void()> m_snooze;
};
