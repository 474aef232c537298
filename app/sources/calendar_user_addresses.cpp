#include "app/sources/calendar_user_addresses.h"

#include "app/platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace {

// A source file is a handful of short lines; anything far larger is not one.
constexpr qint64 kMaxSourceFileSize = qint64{64} * 1024;

// The groups and keys of a source file that hold one of the user's addresses.
bool isAddressKey(const QString& group, const QString& key) {
    return (group == QLatin1String("Mail Identity") && key == QLatin1String("Address")) ||
           (group == QLatin1String("WebDAV Backend") && key == QLatin1String("EmailAddress"));
}

// A key file: "[Group]" lines, then "Key=value" lines; "#" starts a comment.
QStringList addressesIn(const QString& path) {
    const QFileInfo info(path);
    // Regular files only: a named pipe would block the open until some writer came along.
    if (!info.isFile() || info.size() > kMaxSourceFileSize)
        return {};
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QStringList addresses;
    QString group;
    const QList<QByteArray> lines = in.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || !isAddressKey(group, line.left(equals).trimmed()))
            continue;
        const QString value = line.mid(equals + 1).trimmed();
        if (!value.isEmpty())
            addresses.append(value);
    }
    return addresses;
}

} // namespace

QStringList CalendarUserAddresses::evolution(const QString& folder) {
    QStringList addresses;
    const QDir sources(folder);
    const QStringList files =
        sources.entryList({QStringLiteral("*.source")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& file : files)
        addresses.append(addressesIn(sources.filePath(file)));
    return addresses;
}

QString CalendarUserAddresses::evolutionSourcesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/evolution/sources");
}

QStringList CalendarUserAddresses::of(const Settings& settings) {
    QStringList addresses;
    QSet<QString> seen;
    for (const QString& address :
         settings.calendarUserAddresses() + evolution(evolutionSourcesFolder())) {
        const QString trimmed = address.trimmed();
        const QString key = trimmed.toCaseFolded();
        if (trimmed.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        addresses.append(trimmed);
    }
    return addresses;
}
