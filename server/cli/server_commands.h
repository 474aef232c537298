#pragma once

#include <QStringList>

// Runs one command of hourward-server and gives its exit status: 0 done, 1 failed, 2 misused.
namespace ServerCommands {

[[nodiscard]] int run(const QStringList& arguments);

} // namespace ServerCommands
