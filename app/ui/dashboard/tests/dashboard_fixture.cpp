/*
 * Puts a QML view into a real window over the running model and gives tests the means to search
 * it, read its texts and send it input. SetUp redirects link opening and folder choice to the
 * fixture, show() builds the engine, view and window, and TearDown undoes this in reverse
 * dependency order. The input helpers end by running the event loop, so bindings have had time to
 * react before a test looks again.
 */
#include "dashboard_fixture.h"

#include "app/ui/dashboard/desktop_actions.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

void DashboardTest::SetUp() {
    ModelTest::SetUp();
    // The link is recorded before the answer is given, so a refused link shows up in m_opened too.
    // The lambda holds this fixture, which is why TearDown must replace it.
    DesktopActions::setUrlOpener([this](const QUrl& url) {
        m_opened.append(url);
        return m_opens;
    });
    DesktopActions::setFolderChooser(&m_chooser);
}

void DashboardTest::TearDown() {
    // The view reads the model: it goes first.
    m_window.reset();
    m_engine.reset();
    AppModel::setInstance(nullptr);
    DesktopActions::setUrlOpener({});
    DesktopActions::setFolderChooser(nullptr);
    ModelTest::TearDown();
}

QQuickItem* DashboardTest::show(const QByteArray& qml, QSize size) {
    // A second view in one test replaces the first, the window before its engine.
    m_window.reset();
    m_engine.reset();
    // Set before any QML is created, because the view reads the model through this instance.
    AppModel::setInstance(m_model.get());
    m_engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/View.qml")));
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(size);
    QObject* object = component.create();
    EXPECT_NE(object, nullptr) << component.errorString().toStdString();
    m_view = qobject_cast<QQuickItem*>(object);
    if (!m_view)
        return nullptr;
    // The QObject parent makes the window own the view, while the item parent places it in the
    // scene. Both are needed: without the second nothing would be drawn.
    m_view->setParent(m_window.get());
    m_view->setParentItem(m_window->contentItem());
    m_view->setSize(size);
    m_window->show();
    m_window->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    settle(100);
    return m_view;
}

namespace {

void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, name, found);
}

// isVisible() already takes hidden ancestors into account, but opacity is the item's own.
// gatherTexts() therefore stops at a transparent ancestor, whereas find() does not look at one.
bool shown(QQuickItem* item) {
    return item->isVisible() && item->opacity() > 0;
}

void gatherTexts(QQuickItem* item, QStringList& texts) {
    if (!shown(item))
        return;
    if (item->inherits("QQuickText"))
        texts.append(item->property("text").toString());
    for (QQuickItem* child : item->childItems())
        gatherTexts(child, texts);
}

} // namespace

QList<QQuickItem*> DashboardTest::findAll(const QString& name, QQuickItem* from) const {
    QList<QQuickItem*> found;
    collect(from ? from : m_window->contentItem(), name, found);
    return found;
}

QQuickItem* DashboardTest::find(const QString& name, QQuickItem* from) const {
    for (QQuickItem* item : findAll(name, from)) {
        if (shown(item))
            return item;
    }
    return nullptr;
}

QStringList DashboardTest::texts(QQuickItem* from) const {
    QStringList result;
    gatherTexts(from ? from : m_window->contentItem(), result);
    return result;
}

void DashboardTest::click(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    // Mouse events need window coordinates, so the centre is mapped from the item's own
    // coordinates to the scene.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    settle();
}

void DashboardTest::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(m_window.get(), key, modifiers);
    settle();
}

void DashboardTest::typeText(const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(m_window.get(), c.toLatin1());
    settle();
}

void DashboardTest::settle(int milliseconds) {
    QTest::qWait(milliseconds);
}

QString accessibleName(QObject* item) {
    // The accessible name is an attached property, so it is read by evaluating an expression in
    // the item's own QML context.
    QQmlExpression expression(qmlContext(item), item, QStringLiteral("Accessible.name"));
    return expression.evaluate().toString();
}
