#pragma once

#include <QByteArray>
#include <QList>

// The test keyring seen directly through libsecret, not through the code under test.
namespace KeyringProbe {

struct Item {
    QByteArray label;
    QByteArray data;
};

bool available();
// Whether a Secret Service owns its name on the session bus now.
bool serviceOnBus();
// Every item under the application's service and the account, unlocked items with their data.
QList<Item> items(const QByteArray& account);
// Stores raw bytes under the application's service and the account, as another program might.
bool storeRaw(const QByteArray& account, const QByteArray& bytes);
// Locks every collection.
bool lockAll();
// Unlocks the test's login keyring with its throwaway password, without a prompt (GNOME Keyring's
// own interface for this).
bool unlockLogin();

} // namespace KeyringProbe
