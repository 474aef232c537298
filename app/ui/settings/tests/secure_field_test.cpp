// The settings screen's secure fields as assistive tools meet them: in the tree, named, marked as
// password fields, and never telling what they hold.
#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Free of quotes and backslashes, so it can be put into the QML string below without escaping.
const QString kSecret = QStringLiteral("s3cr3t-token-value");

// Every text an interface offers a screen reader.
QStringList textsOf(QAccessibleInterface* node) {
    QStringList texts;
    for (const QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Value, QAccessible::Description, QAccessible::Help})
        texts.append(node->text(kind));
    // This is a second way to the content, apart from Value, so a field that masks only Value
    // would still be caught.
    if (QAccessibleTextInterface* text = node->textInterface())
        texts.append(text->text(0, text->characterCount()));
    return texts;
}

// Visits a node before its children and skips null children. The first node must not be null,
// since it is used unchecked.
void walk(QAccessibleInterface* node, const std::function<void(QAccessibleInterface*)>& visit) {
    visit(node);
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* child = node->child(i))
            walk(child, visit);
    }
}

// Holds a secure field and an ordinary one side by side, so the masking is shown to belong to
// `secure` and not to every field of this type.
TEST(SecureFieldTest, APasswordFieldIsInTheTreeNamedAndSilentAboutItsContent) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QStringLiteral(R"(
        import QtQuick
        import Hourward.Settings
        Window {
            width: 420; height: 120
            Column {
                SettingsTextField { objectName: "address"; placeholderText: "HTTPS server address"
                                    text: "https://reminders.example" }
                SettingsTextField { objectName: "token"; secure: true
                                    placeholderText: "Server access token"; text: "%1" }
            }
        })")
                          .arg(kSecret)
                          .toUtf8(),
                      QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    // A QML Window starts hidden, so it is shown before its accessible interfaces are asked for.
    window->show();
    auto* token = window->findChild<QQuickItem*>(QStringLiteral("token"));
    ASSERT_TRUE(token);

    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(token);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_TRUE(field->state().passwordEdit);
    EXPECT_TRUE(field->state().focusable);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Server access token"));
    // Value tells only the length: the 18 characters of the secret become 18 bullets.
    EXPECT_EQ(field->text(QAccessible::Value), QString(kSecret.size(), QChar(0x2022)));
    // With a text interface, a screen reader could ask for the characters themselves, whatever
    // Value says.
    EXPECT_EQ(field->textInterface(), nullptr);
    ASSERT_TRUE(field->parent());

    // Reachable from the window, and nothing anywhere in the tree gives the secret away.
    bool found = false;
    // The walk starts at the window to prove that the field can be reached from the top. Without
    // `found`, a tree that lacks the field would pass the secrecy check as well.
    walk(QAccessible::queryAccessibleInterface(window.get()), [&](QAccessibleInterface* node) {
        found = found || node->object() == token;
        for (const QString& text : textsOf(node))
            EXPECT_FALSE(text.contains(kSecret)) << text.toStdString();
    });
    EXPECT_TRUE(found);

    // An ordinary field keeps Qt Quick's own interface and its text.
    QAccessibleInterface* address = QAccessible::queryAccessibleInterface(
        window->findChild<QQuickItem*>(QStringLiteral("address")));
    ASSERT_TRUE(address);
    EXPECT_FALSE(address->state().passwordEdit);
    // The same helper does find the ordinary field's text, which shows that its silence about the
    // token is not for want of looking.
    EXPECT_TRUE(textsOf(address).join(u' ').contains(QStringLiteral("reminders.example")));
}

} // namespace
