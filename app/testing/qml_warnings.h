#pragma once

#include <QString>
#include <QStringList>

// Fails every test during which QML warned or erred: a binding that threw (a TypeError on a
// property of null, say), a component that did not load, a missing property. Such a view may
// still draw something, so nothing else in the test would notice. The messages still reach the
// log as before.
namespace QmlWarnings {

// Installs the message handler and the test listener; call once, after InitGoogleTest.
void failTestsOnWarnings();

// Whether a message is one of QML's own warnings or errors.
[[nodiscard]] bool isQmlMessage(const QString& category, const QString& file,
                                const QString& message);
// The lines of another program's output that are QML warnings or errors.
[[nodiscard]] QStringList qmlLines(const QByteArray& output);

// For the span of a scope, QML messages are the test's business, not failures (a test of a
// view that does not load, say); it may read them.
class Expected {
public:
    Expected();
    ~Expected();
    Expected(const Expected&) = delete;
    Expected& operator=(const Expected&) = delete;

    [[nodiscard]] QStringList messages() const;
};

} // namespace QmlWarnings
