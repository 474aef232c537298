/*
 * Swallows a window's input until the window has been on screen for kQuietTime. The timer is the
 * only state: while it is unstarted the window counts as not yet shown, and either the first real
 * exposure or startQuietTime() starts it, once.
 */
#include "app/alert/input_guard.h"

#include <QEvent>
#include <QWindow>

namespace {

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

void InputGuard::install(QWindow& window) {
    window.installEventFilter(new InputGuard(window));
}

InputGuard* InputGuard::of(const QWindow& window) {
    return window.findChild<InputGuard*>(QString(), Qt::FindDirectChildrenOnly);
}

InputGuard::InputGuard(QWindow& window) : QObject(&window), m_window(window) {}

bool InputGuard::holding() const {
    // Input is still dropped 749 ms after the start and passes from 750 ms on.
    return !m_shown.isValid() || m_shown.elapsed() < kQuietTime.count();
}

void InputGuard::startQuietTime() {
    if (!m_shown.isValid())
        m_shown.start();
}

bool InputGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_window)
        return false;
    // Qt also sends Expose when a window stops being exposed, so the event alone does not prove
    // that it is visible.
    if (event->type() == QEvent::Expose && !m_shown.isValid() && m_window.isExposed())
        m_shown.start();
    if (isInput(event->type()) && holding()) {
        event->accept();
        return true;
    }
    return false;
}
