/*
 * Checks the colours, layout and controls of the QML module by building small pieces of inline QML
 * and reading their properties back from C++. The tests that need QML go through the fixture's
 * create(), which turns source text into an object owned by the test, and then look up inner items
 * by object name. Two pieces of state are shared beyond a single view: the application's palette
 * and the Palette instance, and the tests that change them put a plain value back at the end. The
 * last test leaves QML aside and compares the symbol table with the icons installed on the
 * machine.
 */
#include "app/ui/palette.h"
#include "app/ui/symbols.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One engine for the file: components are created from inline QML that imports the module.
class DesignSystemTest : public testing::Test {
protected:
    // The two import lines are put in front of the snippet, so each test writes only its root
    // item. The component is gone on return, but the object it created lives on and belongs to the
    // caller. Broken QML records a failure with the engine's error text and gives null, which is
    // why callers assert the result before using it.
    std::unique_ptr<QObject> create(const QByteArray& qml) {
        QQmlComponent component(&m_engine);
        component.setData("import Hourward.Ui\nimport QtQuick\n" + qml, QUrl("inline.qml"));
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }

    // Must outlive the objects made from it. The tests hold those in local variables, which are
    // destroyed before the fixture and its members.
    QQmlEngine m_engine;
};

// Sets only the window and its text colour, as opposites: dark is 0xee text on a 0x20 window,
// light is 0x10 text on 0xf0.
QPalette desktopPalette(bool dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xf0, 0xf0, 0xf0));
    palette.setColor(QPalette::WindowText,
                     dark ? QColor(0xee, 0xee, 0xee) : QColor(0x10, 0x10, 0x10));
    return palette;
}

TEST_F(DesignSystemTest, AdaptiveColoursFollowTheDesktopWhileFixedOnesStay) {
    // Set before the view exists, so the first readings do not depend on the desktop the test runs
    // on.
    QGuiApplication::setPalette(desktopPalette(false));
    auto view = create(R"(Item {
        property color canvas: Palette.canvas
        property color accent: Palette.accent
        property color night: Palette.night
        property color neutral: Palette.tones[Tone.Neutral]
    })");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("canvas").value<QColor>(), QColor(0xF5, 0xF1, 0xE9));
    EXPECT_EQ(view->property("accent").value<QColor>(), QColor(0xB4, 0x54, 0x2D));
    EXPECT_EQ(view->property("neutral").value<QColor>(), QColor(0x67, 0x5E, 0x53));

    // The open view recolours itself when the desktop turns dark.
    QGuiApplication::setPalette(desktopPalette(true));
    // The same object is read again without being rebuilt, so these values change only if the
    // bindings are notified of the new palette.
    EXPECT_EQ(view->property("canvas").value<QColor>(), QColor(0x17, 0x15, 0x12));
    EXPECT_EQ(view->property("accent").value<QColor>(), QColor(0xCF, 0x6A, 0x3F));
    EXPECT_EQ(view->property("neutral").value<QColor>(), QColor(0xA9, 0x9F, 0x92));
    EXPECT_EQ(view->property("night").value<QColor>(), QColor(0x12, 0x10, 0x0D));

    // Going back shows that the switch works in both directions, with night keeping the value it
    // had in the dark. It also leaves the light palette in place for whatever runs next in this
    // process.
    QGuiApplication::setPalette(desktopPalette(false));
    EXPECT_EQ(view->property("canvas").value<QColor>(), QColor(0xF5, 0xF1, 0xE9));
    EXPECT_EQ(view->property("night").value<QColor>(), QColor(0x12, 0x10, 0x0D));
}

TEST_F(DesignSystemTest, EveryToneHasItsColour) {
    // The tones are compared with the instance's own getters, so this test checks the mapping from
    // role to colour. Neutral is the one role without a colour of its own name: it takes
    // inkSecondary.
    Palette& palette = Palette::instance();
    palette.setAppearanceOverride(true);
    EXPECT_EQ(palette.tone(Tone::Good), palette.good());
    EXPECT_EQ(palette.tone(Tone::Caution), palette.caution());
    EXPECT_EQ(palette.tone(Tone::Accent), palette.accent());
    EXPECT_EQ(palette.tone(Tone::Neutral), palette.inkSecondary());
    // Ties one getter to a literal value under the override, since the comparisons above only set
    // getters against each other.
    EXPECT_EQ(palette.good(), QColor(0x82, 0xC2, 0x95));
    // The instance is shared, so an override left behind would reach later tests. The checks above
    // are EXPECTs, which carry on after a failure, so this line is still reached.
    palette.setAppearanceOverride(std::nullopt);
}

TEST_F(DesignSystemTest, AdaptiveStackIsARowWhenItFitsElseAColumnAtSixtyPercentSpacing) {
    auto view = create(R"(AdaptiveStack {
        spacing: 20
        Rectangle { implicitWidth: 100; implicitHeight: 30 }
        Rectangle { implicitWidth: 100; implicitHeight: 40 }
        Rectangle { implicitWidth: 500; implicitHeight: 40; visible: false }
    })");
    ASSERT_TRUE(view);
    auto* stack = qobject_cast<QQuickItem*>(view.get());
    // The stack keeps its declared children inside a first inner item, so the rectangles are one
    // level further down, in the order they were declared.
    const auto children = stack->childItems().first()->childItems();

    // Exactly the width the row needs: 100 + 20 + 100 = 220. The hidden 500 wide rectangle must
    // count for nothing, or the row would not fit.
    stack->setWidth(220);
    QCoreApplication::processEvents();
    EXPECT_TRUE(stack->property("horizontal").toBool());
    // The row centres its children vertically: the 30 high one in a 40 high row sits at (40 - 30)
    // / 2 = 5. The second starts at 100 + 20 = 120.
    EXPECT_EQ(children[0]->position(), QPointF(0, 5));
    EXPECT_EQ(children[1]->position(), QPointF(120, 0));
    EXPECT_EQ(stack->implicitHeight(), 40);

    // One pixel less than the row needs, which is enough to turn it into a column.
    stack->setWidth(219);
    QCoreApplication::processEvents();
    EXPECT_FALSE(stack->property("horizontal").toBool());
    EXPECT_EQ(children[0]->position(), QPointF(0, 0));
    // Column spacing is 60 percent of 20, so 12. The second child starts at 30 + 12 = 42, and the
    // whole height is 42 + 40 = 82.
    EXPECT_EQ(children[1]->position(), QPointF(0, 42));
    EXPECT_EQ(stack->implicitHeight(), 82);
    EXPECT_EQ(children[0]->width(), 100);

    // Stacked children may share the widest one's width instead.
    children[1]->setImplicitWidth(150);
    // With the second child at 150, a row would need 270, so the stack stays a column at 219 and
    // the 100 wide child is stretched to 150.
    stack->setProperty("columnFill", true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(stack->property("horizontal").toBool());
    EXPECT_EQ(children[0]->width(), 150);
    EXPECT_EQ(children[1]->width(), 150);
}

// Accessible is an attached type and not a plain property of the item, so its name is read by
// evaluating a QML expression in the item's own context. The item must be non-null and created by
// QML.
QString accessibleName(QObject* item) {
    QQmlExpression expression(qmlContext(item), item, QStringLiteral("Accessible.name"));
    return expression.evaluate().toString();
}

// Searches the whole tree below root by objectName. Gives null when no object has that name or
// when it is not a T.
template <typename T = QObject>
T* named(QObject* root, const char* name) {
    return root->findChild<T*>(QString::fromLatin1(name));
}

TEST_F(DesignSystemTest, TimesTakeTheSameWidthWhateverTheirDigits) {
    // In the interface face "1" is narrower than "0": set as plain text these differ by pixels.
    auto view = create(R"(Column {
        property real plainOnes: plainA.implicitWidth
        property real plainZeros: plainB.implicitWidth
        Text { id: plainA; text: "11:11"; font.family: Typeface.sans; font.pixelSize: 13 }
        Text { id: plainB; text: "00:00"; font.family: Typeface.sans; font.pixelSize: 13 }
        TabularText { objectName: "ones"; text: "11:11"; font.family: Typeface.sans; font.pixelSize: 13 }
        TabularText { objectName: "zeros"; text: "00:00"; font.family: Typeface.sans; font.pixelSize: 13 }
        TabularText { objectName: "mixed"; text: "10:48 AM"; font.family: Typeface.sans; font.pixelSize: 13 }
    })");
    ASSERT_TRUE(view);
    // The control for this test: if plain text already gave equal widths, the equality checked
    // below would prove nothing about TabularText.
    ASSERT_NE(view->property("plainOnes").toReal(), view->property("plainZeros").toReal())
        << "the face draws tabular digits itself; this check shows nothing";
    // A missing item gives -1. Two missing items would then compare as equal, so the check that
    // the width is above 0 has to come with the equality.
    auto width = [&](const char* name) {
        auto* item = view->findChild<QQuickItem*>(QString::fromLatin1(name));
        return item ? item->implicitWidth() : -1.0;
    };
    EXPECT_GT(width("ones"), 0);
    EXPECT_DOUBLE_EQ(width("ones"), width("zeros"));
    EXPECT_GT(width("mixed"), width("ones"));
    // Read as one text by assistive tools, not digit by digit.
    QQmlExpression name(qmlContext(view->findChild<QQuickItem*>(QStringLiteral("mixed"))),
                        view->findChild<QQuickItem*>(QStringLiteral("mixed")),
                        QStringLiteral("Accessible.name"));
    EXPECT_EQ(name.evaluate().toString(), QStringLiteral("10:48 AM"));
}

TEST_F(DesignSystemTest, ControlsCarryTheirAccessibleNamesAndActions) {
    auto view = create(R"(Column {
        property int dismissed: 0
        property bool lastToggle: false
        NoticeBanner { width: 400; text: "Saved."; onDismiss: parent.dismissed++ }
        SwitchRow {
            width: 400; title: "Play a sound"; detail: "Every 10 seconds"; isOn: true
            onToggled: on => parent.lastToggle = on
        }
        SettingsGroup { width: 400; title: "Screen alert"; systemImage: "macwindow"; summary: "One minute before." }
    })");
    ASSERT_TRUE(view);

    QObject* dismiss = named(view.get(), "dismiss");
    ASSERT_TRUE(dismiss);
    EXPECT_EQ(accessibleName(dismiss), "Dismiss message");
    // Raises the signal by name through the meta-object, with no window or pointer events needed.
    // The banner must pass it on as its own dismiss signal for the counter to move from 0 to 1.
    QMetaObject::invokeMethod(dismiss, "clicked");
    EXPECT_EQ(view->property("dismissed").toInt(), 1);

    QObject* toggle = named(view.get(), "switch");
    ASSERT_TRUE(toggle);
    EXPECT_EQ(accessibleName(toggle), "Play a sound");
    EXPECT_TRUE(toggle->property("checked").toBool());
    QMetaObject::invokeMethod(toggle, "toggle");
    QMetaObject::invokeMethod(toggle, "toggled");
    EXPECT_FALSE(view->property("lastToggle").toBool());
    // The switch shows the owner's value, not its own: the owner did not store the change.
    EXPECT_TRUE(toggle->property("checked").toBool());

    QObject* heading = named(view.get(), "heading");
    ASSERT_TRUE(heading);
    EXPECT_EQ(accessibleName(heading), "Screen alert");
}

TEST(SymbolsTest, EverySymbolOfTheTableIsInstalled) {
    for (const QString& symbol : Symbols::names()) {
        // Names the symbol in the failure message, since all of them share the one check below.
        SCOPED_TRACE(symbol.toStdString());
        // An empty result can mean an unknown symbol or a theme that is not installed, so this
        // test needs the icon theme on the machine that runs it.
        EXPECT_FALSE(Symbols::iconFile(symbol).isEmpty());
    }
    EXPECT_TRUE(Symbols::iconFile("no.such.symbol").isEmpty());
}

} // namespace
