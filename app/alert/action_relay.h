#pragma once

#include <QObject>

#include <functional>

// Hands the takeover view's signals to the caller's actions; a child of the view.
class ActionRelay : public QObject {
    Q_OBJECT

public:
    ActionRelay(std::function<void()> acknowledge, std::function<void()> snooze, QObject* parent)
        : QObject(parent), m_acknowledge(std::move(acknowledge)), m_snooze(std::move(snooze)) {}

    // Connects the view's acknowledge() and snooze() signals to a new relay.
    static void attach(QObject& view, std::function<void()> acknowledge,
                       std::function<void()> snooze) {
        auto* relay = new ActionRelay(std::move(acknowledge), std::move(snooze), &view);
        QObject::connect(&view, SIGNAL(acknowledge()), relay, SLOT(acknowledge()));
        QObject::connect(&view, SIGNAL(snooze()), relay, SLOT(snooze()));
    }

public Q_SLOTS:
    void acknowledge() {
        if (m_acknowledge)
            m_acknowledge();
    }
    void snooze() {
        if (m_snooze)
            m_snooze();
    }

private:
    std::function<void()> m_acknowledge;
    std::function<void()> m_snooze;
};
