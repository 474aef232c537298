/*
 * Collects QML's warnings through a Qt message handler and turns them into test failures. While a
 * test runs, record() sorts each matching message into one of two lists, depending on whether an
 * Expected scope is open, and passes every message on to the handler installed before it. When the
 * test ends, the listener empties the recorded list and fails the test if anything was in it.
 */
#include "app/testing/qml_warnings.h"

#include <QMutex>
#include <QRegularExpression>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

// Guards the two lists and the counter, since Qt calls a message handler on whichever thread logs.
QMutex s_lock;
QStringList s_recorded;
QStringList s_expected;
int s_expecting = 0;
QtMessageHandler s_previous = nullptr;

void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg &&
        QmlWarnings::isQmlMessage(QString::fromUtf8(context.category ? context.category : ""),
                                  QString::fromUtf8(context.file ? context.file : ""), message)) {
        const QMutexLocker locker(&s_lock);
        (s_expecting > 0 ? s_expected : s_recorded).append(message);
    }
    if (s_previous)
        s_previous(type, context, message);
}

// GoogleTest passes end events to its listeners in reverse order, so this one, appended last,
// reports before the printer sums up the test.
class FailOnQmlWarnings final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        const QMutexLocker locker(&s_lock);
        s_recorded.clear();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        QStringList found;
        {
            // Takes the messages out under the lock and reports after releasing it, so a message
            // logged meanwhile cannot deadlock.
            const QMutexLocker locker(&s_lock);
            found.swap(s_recorded);
        }
        if (!found.isEmpty())
            ADD_FAILURE() << "QML warned during the test:\n"
                          << found.join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace

namespace QmlWarnings {

bool isQmlMessage(const QString& category, const QString& file, const QString& message) {
    if (category == QLatin1String("qml") || category == QLatin1String("js") ||
        category.startsWith(QLatin1String("qt.qml")))
        return true;
    if (file.endsWith(QLatin1String(".qml")))
        return true;
    // Warnings of bindings and components name the QML file and line they come from.
    static const QRegularExpression qmlLocation(QStringLiteral("\\.qml:\\d+"));
    return message.contains(qmlLocation) || message.startsWith(QLatin1String("QQmlComponent"));
}

QStringList qmlLines(const QByteArray& output) {
    QStringList found;
    for (const QString& line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        // Plain output has no category or file, so only the text of the line can match.
        if (isQmlMessage(QString(), QString(), line))
            found.append(line);
    }
    return found;
}

void failTestsOnWarnings() {
    s_previous = qInstallMessageHandler(record);
    // Before the printer would be too early for a failure raised at a test's end to count.
    testing::UnitTest::GetInstance()->listeners().Append(new FailOnQmlWarnings);
}

Expected::Expected() {
    const QMutexLocker locker(&s_lock);
    // Only the outermost scope clears the list; a nested one adds to it and sees the earlier
    // messages as well.
    if (s_expecting++ == 0)
        s_expected.clear();
}

Expected::~Expected() {
    const QMutexLocker locker(&s_lock);
    --s_expecting;
}

QStringList Expected::messages() const {
    const QMutexLocker locker(&s_lock);
    return s_expected;
}

} // namespace QmlWarnings
