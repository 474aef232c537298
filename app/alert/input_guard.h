#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <chrono>

class QWindow;

// Keeps a press the user meant for another window from ending an alert it never saw: for a short
// while after the window first appears on screen, every key, pointer, touch, tablet and wheel
// event sent to it is dropped. Before it appears, all of them are.
class InputGuard final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kQuietTime{750};

    // Guards `window` for its whole life; the guard is the window's child.
    static void install(QWindow& window);
    // The guard of `window`; null when it has none.
    static InputGuard* of(const QWindow& window);

    // Whether input reaching the window now is dropped.
    bool holding() const;
    // For a window Qt never exposes because it is drawn into a surface of the alert's own: it
    // appeared on screen now.
    void startQuietTime();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit InputGuard(QWindow& window);

    QWindow& m_window;
    // Started when the window is first exposed.
    QElapsedTimer m_shown;
};
