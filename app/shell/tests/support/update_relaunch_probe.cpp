// Prints its process id and arguments; with "--relaunch PROGRAM" first, replaces itself with
// PROGRAM given the remaining arguments, as the updated application does.
#include "app/shell/update_relaunch.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    std::printf("pid %d\n", int(::getpid()));
    for (const QString& argument : arguments)
        std::printf("argument %s\n", argument.toLocal8Bit().constData());
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--relaunch")) {
        const QString& program = arguments.at(1);
        UpdateRelaunch::execute(program, arguments.mid(2));
        std::printf("relaunch failed\n");
        return 1;
    }
    return 0;
}
