/*
 * Reads, writes and locks the desktop keyring straight through libsecret, so that a test can
 * compare what the application stored with what the keyring holds. The calls share one service
 * connection, opened on first use and kept until the program ends. Searching and storing go by the
 * same two attributes, service and account, so an item stored here is found by the same lookup as
 * the application's.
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
    // A failed connection is cached as null too, so later calls do not try again. The collections
    // are loaded up front because lockAll() lists them from this object.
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

QList<Item> items(const QByteArray& account) {
    GHashTable* attributes = secret_attributes_build(
        otherSchema(), "service", "dev.hourward.Hourward", "account", account.constData(), nullptr);
    // Without SECRET_SEARCH_ALL libsecret returns just the first match, and a duplicate item would
    // go unnoticed.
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
        // A locked item yields no secret: it is still listed, with its label and empty data.
        if (const std::unique_ptr<SecretValue, SecretValueUnref> value{
                secret_item_get_secret(item)}) {
            gsize length = 0;
            const gchar* bytes = secret_value_get(value.get(), &length);
            // The length is passed on, so bytes after an embedded zero are kept.
            entry.data = QByteArray(bytes, static_cast<qsizetype>(length));
        }
        result.append(entry);
    }
    return result;
}

bool storeRaw(const QByteArray& account, const QByteArray& bytes) {
    const std::unique_ptr<SecretValue, SecretValueUnref> value(
        secret_value_new(bytes.constData(), bytes.size(), "text/plain"));
    return secret_password_store_binary_sync(
        otherSchema(), SECRET_COLLECTION_DEFAULT, "stored elsewhere", value.get(), nullptr, nullptr,
        "service", "dev.hourward.Hourward", "account", account.constData(), nullptr);
}

bool lockAll() {
    GList* collections = secret_service_get_collections(service());
    // The result counts what was locked, so zero collections gives false.
    const gint locked = secret_service_lock_sync(service(), collections, nullptr, nullptr, nullptr);
    g_list_free_full(collections, g_object_unref);
    return locked > 0;
}

} // namespace KeyringProbe
