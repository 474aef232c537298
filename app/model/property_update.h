#pragma once

#include <QObject>

#include <utility>

// Stores `value` in `field` and emits `changed` on `object` only when the value differs from what
// was stored, so views redraw for real changes only. Gives whether it changed.
template <typename Object, typename Field, typename Value>
bool updateProperty(Object* object, Field& field, Value&& value, void (Object::*changed)()) {
    if (field == value)
        return false;
    field = std::forward<Value>(value);
    Q_EMIT(object->*changed)();
    return true;
}
