#pragma once

#include <QStringList>

// The user's own addresses as KDE's identities keep them (the "emailidentities" settings that
// KMail and KOrganizer share): each identity's address and its aliases, lower-cased.
QStringList identityAddresses();
