/*
 * Gives tests a blocking, independent way to inspect and disturb the keyring, partly through
 * libsecret and partly through raw D-Bus calls. Searching and locking share one service object
 * that is created on first use and kept for the whole process. Both hand it to libsecret
 * unchecked, so available() has to be true before they are called. The bus name check and the
 * unlock open the session bus themselves and do not touch that object.
 */
#include "keyring_probe.h"

#include <libsecret/secret.h>

#include <memory>

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct ItemListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

SecretService* service() {
    // Runs once: a null from a failed first connection is kept too, so later calls do not retry.
    // Collections are loaded here because lockAll() reads them from this object.
    static const std::unique_ptr<SecretService, GObjectUnref> shared(
        secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, nullptr));
    return shared.get();
}

// Another program's schema name: only the two attributes tie its items to the application.
const SecretSchema* otherSchema() {
    static const SecretSchema* const shared = secret_schema_new(
        "org.example.Other", SECRET_SCHEMA_DONT_MATCH_NAME, "service",
        SECRET_SCHEMA_ATTRIBUTE_STRING, "account", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return shared;
}

} // namespace

namespace KeyringProbe {

bool available() {
    return service() != nullptr;
}

// Asks the bus daemon who owns the name instead of calling the service, since a call to the
// service could make the bus start it.
bool serviceOnBus() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    const std::unique_ptr<GDBusConnection, GObjectUnref> held(bus);
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!reply)
        return false;
    // g_variant_get writes a gboolean, which is int-sized, so a C++ bool would be too small here.
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned != FALSE;
}

QList<Item> items(const QByteArray& account) {
    GHashTable* attributes = secret_attributes_build(
        otherSchema(), "service", "dev.hourward.Hourward", "account", account.constData(), nullptr);
    // Without SECRET_SEARCH_ALL libsecret returns a single match, and a duplicate item would go
    // unnoticed. No unlock flag is given, so locked items are listed without a prompt.
    const std::unique_ptr<GList, ItemListFree> found(secret_service_search_sync(
        service(), otherSchema(), attributes,
        SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, nullptr));
    g_hash_table_unref(attributes);
    QList<Item> result;
    for (GList* at = found.get(); at != nullptr; at = at->next) {
        auto* item = SECRET_ITEM(at->data);
        Item entry;
        gchar* label = secret_item_get_label(item);
        entry.label = label;
        g_free(label);
        // A locked item has no secret loaded: it still counts in the result, with empty data, just
        // like an item whose secret is empty.
        if (const std::unique_ptr<SecretValue, SecretValueUnref> value{
                secret_item_get_secret(item)}) {
            gsize length = 0;
            const gchar* bytes = secret_value_get(value.get(), &length);
            entry.data = QByteArray(bytes, static_cast<qsizetype>(length));
        }
        result.append(entry);
    }
    return result;
}

// The length is passed explicitly, so zero bytes and invalid UTF-8 are stored unchanged. The fixed
// label differs from the application's, which lets a test see whether a later write kept the item.
bool storeRaw(const QByteArray& account, const QByteArray& bytes) {
    const std::unique_ptr<SecretValue, SecretValueUnref> value(
        secret_value_new(bytes.constData(), bytes.size(), "text/plain"));
    return secret_password_store_binary_sync(
        otherSchema(), SECRET_COLLECTION_DEFAULT, "stored elsewhere", value.get(), nullptr, nullptr,
        "service", "dev.hourward.Hourward", "account", account.constData(), nullptr);
}

bool lockAll() {
    GList* collections = secret_service_get_collections(service());
    // The result is the number of objects locked, so locking nothing is reported as false, as a
    // failure is.
    const gint locked = secret_service_lock_sync(service(), collections, nullptr, nullptr, nullptr);
    g_list_free_full(collections, g_object_unref);
    return locked > 0;
}

bool unlockLogin() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    const std::unique_ptr<GDBusConnection, GObjectUnref> held(bus);
    // A plain (unencrypted) transfer session: the password is a throwaway one.
    GVariant* opened =
        g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                    "org.freedesktop.Secret.Service", "OpenSession",
                                    g_variant_new("(sv)", "plain", g_variant_new_string("")),
                                    nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!opened)
        return false;
    gchar* session = nullptr;
    GVariant* output = nullptr;
    // Both outputs belong to the caller: the variant is released at once, the session path only
    // after the unlock call.
    g_variant_get(opened, "(vo)", &output, &session);
    g_variant_unref(output);
    g_variant_unref(opened);
    static const char password[] = "throwaway-test-password";
    // The fields are session path, parameters (empty for a plain session), value and content type.
    // The value leaves out the terminating zero: the array has 24 bytes and 23 are sent.
    GVariant* secret = g_variant_new(
        "(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, sizeof password - 1, 1),
        "text/plain");
    GError* error = nullptr;
    GVariant* unlocked = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword",
        g_variant_new("(o@(oayays))", "/org/freedesktop/secrets/collection/login", secret), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    g_free(session);
    if (error)
        g_error_free(error);
    if (!unlocked)
        return false;
    g_variant_unref(unlocked);
    return true;
}

} // namespace KeyringProbe
