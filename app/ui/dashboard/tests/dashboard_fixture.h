#pragma once

#include "app/sources/folder_chooser.h"
#include "model_harness.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <memory>
#include <optional>

// A folder chooser that answers as the test says and counts how often it was asked.
class AnsweringChooser final : public FolderChooser {
public:
    std::optional<QString> answer;
    int asked = 0;
    std::optional<QString> chooseFolder(const Request&) override {
        ++asked;
        return answer;
    }
};

// A running model (from the model's harness) with the dashboard's QML on top of it, in an
// off-screen window that takes keyboard focus. Links the view opens are recorded instead.
class DashboardTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows `qml` (a document that imports Hourward.Dashboard) filling the window.
    QQuickItem* show(const QByteArray& qml, QSize size = {1100, 780});

    // The visible item named `name` under `from` (the whole view by default), or null.
    QQuickItem* find(const QString& name, QQuickItem* from = nullptr) const;
    // Every item named `name`, visible or not.
    QList<QQuickItem*> findAll(const QString& name, QQuickItem* from = nullptr) const;
    // The texts of every visible Text item, in tree order.
    QStringList texts(QQuickItem* from = nullptr) const;
    bool showsText(const QString& text) const { return texts().contains(text); }
    // A real mouse click on the item's centre.
    void click(QQuickItem* item);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Real key presses for each character of `text` (ASCII).
    void typeText(const QString& text);
    // Lets bindings and deferred layouts settle.
    void settle(int milliseconds = 50);

    QList<QUrl> m_opened;
    bool m_opens = true;
    AnsweringChooser m_chooser;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_view = nullptr;
};

QString accessibleName(QObject* item);
