#pragma once

#include "app/alert/takeover_item.h"

#include <QObject>

#include <functional>
#include <utility>

// Hands the takeover view's two ways out to the host's actions.
namespace ActionRelay {

// Connects the view's acknowledge and snooze signals to the actions, for as long as the view
// lives; an empty action does nothing.
inline void attach(QObject& view, std::function<void()> acknowledge, std::function<void()> snooze) {
    auto* item = qobject_cast<TakeoverItem*>(&view);
    if (!item)
        return;
    QObject::connect(item, &TakeoverItem::acknowledge, item, [action = std::move(acknowledge)] {
        if (action)
            action();
    });
    QObject::connect(item, &TakeoverItem::snooze, item, [action = std::move(snooze)] {
        if (action)
            action();
    });
}

} // namespace ActionRelay
