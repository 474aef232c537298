#pragma once

#include <QHash>
#include <QString>

// Slows down guessing: after a few failed logins from one address, that address is turned away
// for a while, twice as long after each further failure (capped), until a login succeeds.
class FailureThrottle {
public:
    static constexpr int freeFailures = 5;
    static constexpr double firstPause = 1;
    static constexpr double longestPause = 300;

    // Seconds until `address` may try again; 0 when it may now.
    [[nodiscard]] double pauseLeft(const QString& address, double now) const;
    void failed(const QString& address, double now);
    void succeeded(const QString& address);

private:
    struct Record {
        int failures = 0;
        double until = 0;
        double last = 0;
    };
    // Old records are dropped as new failures come, so the table stays small.
    void forgetOld(double now);

    QHash<QString, Record> m_records;
};
