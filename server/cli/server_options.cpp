/*
 * Sorts the command line into command words, positional words and named values, then lets a
 * configuration text supply names that are still absent. Both steps check names against one set
 * and return a problem text, or nullopt on success. parse has to come first, because
 * addConfiguration leaves existing values alone.
 */
#include "server/cli/server_options.h"

#include <QSet>

namespace {

// Every option takes a value.
const QSet<QString>& knownOptions() {
    static const QSet<QString> names{QStringLiteral("data"),
                                     QStringLiteral("listen"),
                                     QStringLiteral("certificate"),
                                     QStringLiteral("key"),
                                     QStringLiteral("account"),
                                     QStringLiteral("config"),
                                     QStringLiteral("pushover-api-host"),
                                     QStringLiteral("pushover-certificate")};
    return names;
}

// Two-word commands take their second word as part of the command.
bool takesSubcommand(const QString& word) {
    return word == QLatin1String("token") || word == QLatin1String("source");
}

} // namespace

std::optional<QString> ServerOptions::parse(const QStringList& arguments, ServerOptions* options) {
    QStringList words;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            // Help ends parsing at once, so later arguments go unchecked; a problem found before
            // it is still reported instead.
            options->command = {QStringLiteral("help")};
            return std::nullopt;
        }
        if (!argument.startsWith(QLatin1String("--"))) {
            words.append(argument);
            continue;
        }
        QString name = argument.mid(2);
        QString value;
        const qsizetype equals = name.indexOf(u'=');
        if (equals >= 0) {
            // The value is cut out before the name is shortened, and only the first "=" splits:
            // "--key=a=b" gives key the value "a=b".
            value = name.mid(equals + 1);
            name.truncate(equals);
        } else if (index + 1 < arguments.size()) {
            // The increment skips the consumed argument, so in "--data x serve" only "serve"
            // becomes a word.
            value = arguments.at(++index);
        } else {
            return QStringLiteral("option --%1 needs a value").arg(name);
        }
        if (!knownOptions().contains(name))
            return QStringLiteral("unknown option --%1").arg(name);
        // A repeated option keeps its last value.
        options->values.insert(name, value);
    }
    if (words.isEmpty())
        return QStringLiteral("no command given");
    options->command.append(words.takeFirst());
    if (takesSubcommand(options->command.first())) {
        if (words.isEmpty())
            return QStringLiteral("%1 needs a command: create, list, revoke, add or remove")
                .arg(options->command.first());
        options->command.append(words.takeFirst());
    }
    options->positional = words;
    return std::nullopt;
}

std::optional<QString> ServerOptions::addConfiguration(const QString& text) {
    const QStringList lines = text.split(u'\n');
    for (qsizetype number = 0; number < lines.size(); ++number) {
        QString line = lines.at(number);
        if (const qsizetype hash = line.indexOf(u'#'); hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        qsizetype split = line.indexOf(u'=');
        if (split < 0)
            split = line.indexOf(u' ');
        const QString name = split < 0 ? line : line.left(split).trimmed();
        const QString value = split < 0 ? QString() : line.mid(split + 1).trimmed();
        // A line with no separator has an empty value and is refused here, as is "config", so a
        // file cannot name another file.
        if (!knownOptions().contains(name) || name == QLatin1String("config") || value.isEmpty())
            return QStringLiteral("configuration line %1: expected \"option = value\" with a known "
                                  "option")
                .arg(number + 1);
        // The command line wins over the file, and within the file the first of two equal names
        // wins.
        if (!values.contains(name))
            values.insert(name, value);
    }
    return std::nullopt;
}
