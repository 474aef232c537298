#include "server/journal.h"

#include <cstdio>

namespace {

void write(int priority, QString line) {
    // One event, one line, whatever the text held.
    line.replace(u'\n', u' ');
    const QByteArray bytes = "<" + QByteArray::number(priority) + ">" + line.toUtf8() + "\n";
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

namespace Journal {

void info(const QString& line) {
    write(6, line);
}

void warning(const QString& line) {
    write(4, line);
}

void error(const QString& line) {
    write(3, line);
}

} // namespace Journal
