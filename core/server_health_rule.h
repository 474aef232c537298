#pragma once

#include <QMap>
#include <QString>

// What the user's server's report on itself means here: which line the server status shows, and
// whether this computer takes the phone alerts back because the server cannot deliver them.
namespace ServerHealthRule {

// The server's report, as far as the rule reads it.
struct Report {
    // The server holds a Pushover application token.
    bool configured = false;
    // Per calendar source a status text; "ok" means healthy.
    QMap<QString, QString> sources;
    // The server holds a snapshot from this computer.
    bool hasSnapshot = false;
    // Phone delivery status; "ok" means healthy.
    QString delivery;
    bool scheduler = false;
    // Calendar accounts connected to the server directly.
    qint64 directSources = 0;
};

enum class Status {
    connected,
    syncNeedsAttention,
    noCalendarsYet,
    connectedWhileAsleep,
    schedulerStopped,
    pushoverTokenNeeded,
    deliveryNeedsAttention,
};

struct Verdict {
    Status status = Status::connected;
    // The server cannot deliver to the phone: this computer sends the phone alerts itself.
    bool phoneBackup = false;

    [[nodiscard]] bool operator==(const Verdict&) const = default;
};

// The sources decide between "connected" and "needs attention"; without direct sources, whether
// a snapshot arrived decides instead. A stopped scheduler, a missing Pushover token and failing
// delivery each switch the phone backup on and name themselves, the last of them in this order
// winning the line.
[[nodiscard]] Verdict judge(const Report& report);

} // namespace ServerHealthRule
