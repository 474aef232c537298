#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <memory>

class QQmlEngine;

// The main window, identified as "dashboard": built on first need, then kept and only hidden when
// the user closes it, so reopening it is instant and keeps its place and section.
class DashboardWindow : public QObject {
    Q_OBJECT

public:
    // `updates` is handed to the settings screen; it must outlive the window.
    explicit DashboardWindow(QObject* updates, QObject* parent = nullptr);
    ~DashboardWindow() override;

    // Shows the window, raises it above the others and gives it the keyboard.
    void open();
    [[nodiscard]] bool isBuilt() const { return m_window != nullptr; }
    [[nodiscard]] QQuickWindow* window() const { return m_window; }

Q_SIGNALS:
    // The window's content has been drawn on screen for the first time.
    void contentShown();

private:
    void build();

    QObject* m_updates;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    bool m_shown = false;
};
