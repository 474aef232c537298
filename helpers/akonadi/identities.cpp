/*
 * Collects addresses from the identity groups of one settings file, trimmed, lower-cased and
 * without duplicates, in the order first met.
 */
#include "identities.h"

#include <KConfig>
#include <KConfigGroup>

QStringList identityAddresses() {
    const KConfig settings(QStringLiteral("emailidentities"), KConfig::NoGlobals);
    QStringList addresses;
    for (const QString& group : settings.groupList()) {
        if (!group.startsWith(QLatin1String("Identity #")))
            continue;
        const KConfigGroup identity = settings.group(group);
        QStringList found = identity.readEntry("Email Aliases", QStringList());
        // Put ahead of the aliases so that each identity's main address comes first; an unset one
        // is empty and skipped below.
        found.prepend(identity.readEntry("Email Address", QString()));
        for (const QString& address : found) {
            const QString plain = address.trimmed().toLower();
            if (!plain.isEmpty() && !addresses.contains(plain))
                addresses.append(plain);
        }
    }
    return addresses;
}
