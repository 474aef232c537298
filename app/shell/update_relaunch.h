#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace UpdateRelaunch {

// Why the program at `program` must not replace this process, or nothing when it may: it and its
// folder must belong to root or to this user and be writable by nobody else, and it must answer
// "--version" with "Hourward …" within `timeout`. A half-written copy, one whose libraries are not
// in place yet, or one anybody could have put there fails.
[[nodiscard]] std::optional<QString>
checkCandidate(const QString& program, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Replaces this process with `program` started with `arguments`, keeping the process id, so a
// service manager that supervises the application sees it carry on. Returns only when the
// program could not be started.
void execute(const QString& program, const QStringList& arguments);

} // namespace UpdateRelaunch
