#pragma once

#include "app/alert/takeover_item.h"
#include "app/overlay/snooze_action.h"

#include <QObject>

#include <functional>
#include <utility>

// Hands the takeover view's ways out to the host's actions.
namespace ActionRelay {

// Connects the view's acknowledge and snooze signals to the actions, for as long as the view
// lives; an empty action does nothing. The snooze button is the 30-second snooze; the menu beside
// it names its choice.
inline void attach(QObject& view, std::function<void()> acknowledge, SnoozeAction snooze) {
    auto* item = qobject_cast<TakeoverItem*>(&view);
    if (!item)
        return;
    QObject::connect(item, &TakeoverItem::acknowledge, item, [action = std::move(acknowledge)] {
        if (action)
            action();
    });
    QObject::connect(item, &TakeoverItem::snooze, item, [snooze] { snooze(); });
    QObject::connect(item, &TakeoverItem::snoozeFor, item, [snooze](const QString& key) {
        if (const std::optional<SnoozeChoice> choice = SnoozeChoices::fromKey(key))
            snooze(*choice);
    });
}

} // namespace ActionRelay
