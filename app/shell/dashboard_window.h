#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <memory>

class QQmlEngine;

// The main window, identified as "dashboard": built when it opens and dropped when the user closes
// it, so a reopened window starts on the alert schedule, with no sheet left open and with the
// settings read afresh. Its QML engine goes with it, and the memory both freed goes back to the
// system: a tray program that kept the open window's size all day would cost three times as much.
class DashboardWindow : public QObject {
    Q_OBJECT

public:
    // `updates` is handed to the settings screen; it must outlive the window.
    explicit DashboardWindow(QObject* updates, QObject* parent = nullptr);
    ~DashboardWindow() override;

    // Shows the window, raises it above the others and gives it the keyboard, with the launcher's
    // activation `token` as the proof that the user asked, when there is one.
    void open(const QString& token = {});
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
