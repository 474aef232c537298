#include "secure_field_accessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

class SecureFieldInterface final : public QAccessibleObject {
public:
    explicit SecureFieldInterface(QQuickItem* item) : QAccessibleObject(item) {}

    [[nodiscard]] QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }

    QWindow* window() const override { return item()->window(); }

    // The nearest ancestor with an interface, as Qt Quick's own items find theirs; the window
    // past the content item.
    QAccessibleInterface* parent() const override {
        QQuickWindow* window = item()->window();
        QQuickItem* content = window ? window->contentItem() : nullptr;
        for (QQuickItem* above = item()->parentItem(); above; above = above->parentItem()) {
            if (above == content || !above->parentItem())
                return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
            if (QAccessibleInterface* found = QAccessible::queryAccessibleInterface(above))
                return found;
        }
        return nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QAccessible::Role role() const override { return QAccessible::EditableText; }

    QAccessible::State state() const override {
        QAccessible::State state;
        state.editable = true;
        state.passwordEdit = true;
        state.focusable = true;
        state.focused = item()->hasActiveFocus();
        state.invisible = !item()->isVisible();
        state.disabled = !item()->isEnabled();
        return state;
    }

    QRect rect() const override {
        if (!item()->window())
            return {};
        const QRectF scene = item()->mapRectToScene(item()->boundingRect());
        const QPoint origin = item()->window()->mapToGlobal(scene.topLeft().toPoint());
        return QRect(origin, scene.size().toSize());
    }

    // The name the field was given, never its content: the value is as many bullets as the
    // field holds characters, which is what a sighted user sees.
    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return object()->property("accessibleName").toString();
        case QAccessible::Value:
            return QString(object()->property("length").toInt(), QChar(0x2022));
        default:
            return {};
        }
    }

    void setText(QAccessible::Text, const QString&) override {}
};

QAccessibleInterface* secureFieldFactory(const QString&, QObject* object) {
    if (!object || !object->inherits("QQuickTextInput") || !object->property("secure").toBool())
        return nullptr;
    return new SecureFieldInterface(static_cast<QQuickItem*>(object));
}

} // namespace

// Qt asks the most recently installed factory first, and Qt Quick installs its own as its library
// loads, so installing again puts this one in front. Qt Quick already made and kept an interface
// for the field while it was built, before its "secure" property was set: that one is let go, so
// that the next to ask gets this one.
void SecureFieldAccessibility::adopt(QQuickItem* field) {
    QAccessible::removeFactory(secureFieldFactory);
    QAccessible::installFactory(secureFieldFactory);
    if (!field)
        return;
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(field);
    if (current && !dynamic_cast<SecureFieldInterface*>(current))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}
