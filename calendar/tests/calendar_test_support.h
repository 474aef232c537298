#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace CalendarTesting {

// 2025-03-10 12:00:00 UTC, a Monday.
constexpr double kNow = 1741608000;
constexpr double kHour = 3600;
constexpr double kDay = 86400;

inline QByteArray calendar(const QByteArray& body) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hourward tests//EN\r\n" + body +
           "END:VCALENDAR\r\n";
}

inline QByteArray event(const QByteArray& lines) {
    return "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n";
}

// The answer of a task, running the event loop until it comes. A task still running after
// `limitMs` ends the test program: its frame refers to this call's locals.
template <typename T>
T awaited(QCoro::Task<T> task, int limitMs = 120000) {
    std::optional<T> outcome;
    QEventLoop loop;
    auto drive = [&]() -> QCoro::Task<> {
        outcome.emplace(co_await std::move(task));
        loop.quit();
    };
    const QCoro::Task<> driving = drive();
    if (!outcome) {
        QTimer::singleShot(limitMs, &loop, [] { qFatal("a task did not finish in time"); });
        loop.exec();
    }
    return std::move(*outcome);
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    out.write(bytes);
}

// A private home: HOME and the XDG folders point into a temporary folder for the test's life.
class PrivateHome {
public:
    PrivateHome() {
        m_saved = {qgetenv("HOME"), qgetenv("XDG_DATA_HOME"), qgetenv("XDG_CONFIG_HOME")};
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    }
    ~PrivateHome() {
        qputenv("HOME", m_saved[0]);
        qputenv("XDG_DATA_HOME", m_saved[1]);
        qputenv("XDG_CONFIG_HOME", m_saved[2]);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    QString dataHome() const { return home() + QStringLiteral("/.local/share"); }
    QString configHome() const { return home() + QStringLiteral("/.config"); }
    QString path(const QString& relative) const { return home() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
    QList<QByteArray> m_saved;
};

} // namespace CalendarTesting
