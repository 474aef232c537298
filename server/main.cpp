/*
 * Passes the arguments, without the program's name, to run and exits with its status.
 */
#include "server/cli/server_commands.h"

#include <QStringList>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    return ServerCommands::run(arguments);
}
