/*
 * Takes the command line to one of the commands and returns the exit code. The options come first,
 * then the configuration file, the data folder and the store, and each step can end the run with a
 * message. Tokens and sources are handled here and change the store directly, while `serve` is
 * passed on with the open store. Results go to standard output, and messages about them to the
 * journal, so a script can read the output alone.
 */
#include "server/cli/server_commands.h"

#include "calendar/feeds/feed_address.h"
#include "core/clock.h"
#include "server/cli/serve_command.h"
#include "server/cli/server_options.h"
#include "server/journal.h"
#include "server/store/server_store.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int failed = 1;
constexpr int misused = 2;
const QString defaultConfiguration = QStringLiteral("/etc/hourward-server/config");
const QString defaultAccount = QStringLiteral("default");

// Printed to standard output for `help` and to standard error after a mistake.
const char* const usage =
    "usage: hourward-server COMMAND [options]\n"
    "  serve [--listen ADDRESS:PORT (127.0.0.1:8787)] [--certificate PEM --key PEM]\n"
    "        [--pushover-api-host HOST[:PORT] --pushover-certificate FILE]\n"
    "  token create NAME [--account ACCOUNT]   prints the new token once\n"
    "  token list | token revoke NAME\n"
    "  source add NAME --account ACCOUNT        reads the feed address from standard input\n"
    "  source list | source remove NAME\n"
    "every command takes --data DIR (default $STATE_DIRECTORY, else /var/lib/hourward-server)\n"
    "and --config FILE (default /etc/hourward-server/config)\n";

// Writes UTF-8 whatever the locale is, and flushes so that a reader on a pipe gets the line at
// once.
void print(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// For a mistake in the command or its options: shows the usage and gives 2. failure() is for a
// well-formed command that could not be carried out: it gives 1 and leaves the usage out.
int misuse(const QString& problem) {
    Journal::error(QStringLiteral("hourward-server: %1").arg(problem));
    std::fputs(usage, stderr);
    return misused;
}

int failure(const QString& problem) {
    Journal::error(QStringLiteral("hourward-server: %1").arg(problem));
    return failed;
}

// Names of tokens, accounts and sources: short, printable, safe in a log line.
bool validName(const QString& name) {
    // One letter or digit and up to 63 more characters, so 64 at most. An empty name does not
    // match, nor does one that starts with '-', which could pass for an option.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$"));
    return pattern.match(name).hasMatch();
}

// The option wins over the environment, and the environment over the fixed path. With
// STATE_DIRECTORY at "/var/lib/a:/var/lib/b" the result is "/var/lib/a".
QString dataFolder(const ServerOptions& options) {
    if (options.has(QStringLiteral("data")))
        return options.value(QStringLiteral("data"));
    const QString state = qEnvironmentVariable("STATE_DIRECTORY");
    // systemd may list several folders, separated by colons; ours is the first.
    if (!state.isEmpty())
        return state.section(u':', 0, 0);
    return QStringLiteral("/var/lib/hourward-server");
}

// An administrator runs the commands as root, while the service's own user owns the database: a
// file root created there would lock the service out. So root takes on the folder's owner first.
std::optional<QString> becomeOwnerOf(const QString& folder) {
    struct stat status {};
    // Nothing to do without root's rights, for a folder that cannot be examined (one not yet
    // created, for example), or for one that root owns. The caller then carries on as the user it
    // is.
    if (::geteuid() != 0 || ::stat(folder.toLocal8Bit().constData(), &status) != 0 ||
        status.st_uid == 0)
        return std::nullopt;
    // The user must change last: once the process is no longer root it may not change its groups.
    // Clearing the extra groups keeps root's memberships from staying with the process.
    if (::setgroups(0, nullptr) != 0 || ::setgid(status.st_gid) != 0 ||
        ::setuid(status.st_uid) != 0)
        return QStringLiteral("cannot take on the owner of %1").arg(folder);
    return std::nullopt;
}

// The default file may be absent, but one named with --config must be readable. Returns the
// problem, or nothing when all went well.
std::optional<QString> readConfiguration(ServerOptions& options) {
    const bool given = options.has(QStringLiteral("config"));
    const QString path = options.value(QStringLiteral("config"), defaultConfiguration);
    QFile file(path);
    if (!file.exists() && !given)
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the configuration %1").arg(path);
    return options.addConfiguration(QString::fromUtf8(file.readAll()));
}

// The action is the second word of the command, so options.command must hold two words here; the
// same goes for sourceCommand().
int tokenCommand(const ServerOptions& options, ServerStore& store) {
    const QString& action = options.command.at(1);
    if (action == QLatin1String("list")) {
        // One token per line, with tabs between name, account and creation time in UTC. The
        // token's own text is not part of the list.
        for (const ServerStore::TokenEntry& token : store.tokens())
            print(QStringLiteral("%1\t%2\t%3")
                      .arg(token.name, token.account,
                           QDateTime::fromSecsSinceEpoch(qint64(token.created), Qt::UTC)
                               .toString(Qt::ISODate)));
        return 0;
    }
    // Each action but `list` works on exactly one name, so the check stands here once for all of
    // them.
    if (options.positional.size() != 1 || !validName(options.positional.first()))
        return misuse(QStringLiteral("token %1 needs one NAME of letters, digits, '.', '_', '-'")
                          .arg(action));
    const QString& name = options.positional.first();
    if (action == QLatin1String("create")) {
        const QString account = options.value(QStringLiteral("account"), defaultAccount);
        if (!validName(account))
            return misuse(QStringLiteral("an ACCOUNT is letters, digits, '.', '_', '-'"));
        // The store gives back nothing instead of replacing a token of the same name; to renew
        // one, revoke it first.
        const std::optional<QString> token = store.createToken(name, account, SystemClock().now());
        if (!token)
            return failure(QStringLiteral("a token named %1 exists already (or the data folder "
                                          "cannot be written)")
                               .arg(name));
        // The token goes to standard output alone; the journal line carries only its name and
        // account.
        print(*token);
        Journal::info(QStringLiteral("token %1 created for account %2").arg(name, account));
        return 0;
    }
    if (action == QLatin1String("revoke")) {
        if (!store.revokeToken(name))
            return failure(QStringLiteral("no token named %1").arg(name));
        Journal::info(QStringLiteral("token %1 revoked").arg(name));
        return 0;
    }
    return misuse(QStringLiteral("unknown command token %1").arg(action));
}

int sourceCommand(const ServerOptions& options, ServerStore& store) {
    const QString& action = options.command.at(1);
    if (action == QLatin1String("list")) {
        for (const ServerStore::SourceEntry& source : store.sources())
            print(QStringLiteral("%1\t%2\t%3").arg(source.name, source.account, source.status));
        return 0;
    }
    if (options.positional.size() != 1 || !validName(options.positional.first()))
        return misuse(QStringLiteral("source %1 needs one NAME of letters, digits, '.', '_', '-'")
                          .arg(action));
    const QString& name = options.positional.first();
    if (action == QLatin1String("add")) {
        // Unlike `token create` there is no default account: a missing option gives an empty
        // string, which validName() refuses.
        const QString account = options.value(QStringLiteral("account"));
        if (!validName(account))
            return misuse(QStringLiteral("source add needs --account ACCOUNT"));
        // From standard input, so the address (which often holds a secret) stays out of the
        // process list and the shell's history.
        QTextStream input(stdin);
        // Reads a single line of at most 16,384 characters; trimming drops blanks around a pasted
        // address.
        const QString address = input.readLine(16'384).trimmed();
        // The normalized form serves only as a check. What is stored is the address as entered,
        // without the blanks around it.
        if (!FeedAddress::normalized(address))
            return failure(QStringLiteral("the feed address must be an https:// or webcal:// "
                                          "address (http:// only on this machine)"));
        if (!store.addSource(name, account, address))
            return failure(QStringLiteral("a source named %1 exists already").arg(name));
        Journal::info(QStringLiteral("source %1 added for account %2").arg(name, account));
        return 0;
    }
    if (action == QLatin1String("remove")) {
        if (!store.removeSource(name))
            return failure(QStringLiteral("no source named %1").arg(name));
        Journal::info(QStringLiteral("source %1 removed").arg(name));
        return 0;
    }
    return misuse(QStringLiteral("unknown command source %1").arg(action));
}

} // namespace

// The sequence matters: the configuration is added before the data folder is worked out, and the
// user changes before the store is opened.
int ServerCommands::run(const QStringList& arguments) {
    ServerOptions options;
    if (const auto problem = ServerOptions::parse(arguments, &options))
        return misuse(*problem);
    const QString& command = options.command.first();
    // Answered before the configuration and the store are touched, so help works on a machine
    // where neither is in order.
    if (command == QLatin1String("help")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (command != QLatin1String("serve") && command != QLatin1String("token") &&
        command != QLatin1String("source"))
        return misuse(QStringLiteral("unknown command %1").arg(command));
    // Still read with the rights the command was started with, so root can use a file that the
    // service's user cannot read.
    if (const auto problem = readConfiguration(options))
        return misuse(*problem);

    const QString folder = dataFolder(options);
    // If the user changes here, it stays changed: `serve` then reads its certificate and key, at
    // the start and on each reload, as the folder's owner, who needs access to them.
    if (const auto refused = becomeOwnerOf(folder))
        return failure(*refused);
    QString problem;
    // Owned here until the command returns; the commands get only a reference.
    std::unique_ptr<ServerStore> store = ServerStore::open(folder, &problem);
    if (!store)
        return failure(problem);
    if (command == QLatin1String("token"))
        return tokenCommand(options, *store);
    if (command == QLatin1String("source"))
        return sourceCommand(options, *store);
    return ServeCommand::run(options, *store, folder);
}
