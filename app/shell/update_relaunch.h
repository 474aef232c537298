#pragma once

#include <QString>
#include <QStringList>

namespace UpdateRelaunch {

// Replaces this process with `program` started with `arguments`, keeping the process id, so a
// service manager that supervises the application sees it carry on. Returns only when the
// program could not be started.
void execute(const QString& program, const QStringList& arguments);

} // namespace UpdateRelaunch
