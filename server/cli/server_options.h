#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The command line of hourward-server: a command of one or two words ("serve", "token create",
// "source list", …), its positional name, and options that may come in any order after it (and
// before it). Options not given on the command line come from the configuration file, whose
// lines read "option = value" with the option's long name ("listen = 0.0.0.0:8443"), "#" starting
// a comment.
struct ServerOptions {
    QStringList command;
    QStringList positional;
    QMap<QString, QString> values;

    [[nodiscard]] QString value(const QString& name, const QString& fallback = QString()) const {
        return values.value(name, fallback);
    }
    [[nodiscard]] bool has(const QString& name) const { return values.contains(name); }

    // `arguments` without the program's name. A problem text for an unknown option, an option
    // without its value, or a malformed configuration line.
    [[nodiscard]] static std::optional<QString> parse(const QStringList& arguments,
                                                      ServerOptions* options);
    // Fills the options the command line left out from a configuration file's text.
    [[nodiscard]] std::optional<QString> addConfiguration(const QString& text);
};
