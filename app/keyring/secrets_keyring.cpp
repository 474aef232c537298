#include "app/keyring/secrets_keyring.h"

#include <QFileInfo>

#include <libsecret/secret.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// A read happens without the user (the alert cycle asks for a token); a write follows a user's
// action and may have to wait for the user to unlock the keyring in a prompt.
constexpr std::chrono::milliseconds kReadLimit = 5s;
constexpr std::chrono::milliseconds kWriteLimit = 30s;
// How long past its limit a cancelled call may take to come back before it is abandoned.
constexpr std::chrono::milliseconds kCancelGrace = 2s;

const char* const kService = "dev.hourward.Hourward";

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct ItemListFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// Items match on the service and account attributes alone (not on libsecret's schema-name
// attribute), so an item stored with secret-tool under the same two attributes is found too.
const SecretSchema* schema() {
    static const SecretSchema* const shared = secret_schema_new(
        kService, SECRET_SCHEMA_DONT_MATCH_NAME, "service", SECRET_SCHEMA_ATTRIBUTE_STRING,
        "account", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return shared;
}

AttributesPtr attributesFor(const QByteArray& account) {
    AttributesPtr attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(attributes.get(), g_strdup("service"), g_strdup(kService));
    g_hash_table_insert(attributes.get(), g_strdup("account"), g_strdup(account.constData()));
    return attributes;
}

// Without an address GIO would try to autolaunch a bus (or block on X11); only a bus that exists
// is worth asking.
bool sessionBusConfigured() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// One conversation with the Secret Service, driven on a private main context of its own so that
// no Qt event is handled meanwhile and the caller is back within the limit whatever the service
// does: at the limit every call in flight is cancelled, and a call that ignores the cancellation
// is abandoned shortly after (its late answer is dropped during a later conversation).
class Conversation {
public:
    explicit Conversation(std::chrono::milliseconds limit) : m_cancellable(g_cancellable_new()) {
        g_main_context_push_thread_default(context());
        m_cancelTimer = attachTimer(
            limit,
            [](gpointer cancellable) {
                g_cancellable_cancel(static_cast<GCancellable*>(cancellable));
                return G_SOURCE_REMOVE;
            },
            m_cancellable.get());
        m_abandonTimer = attachTimer(
            limit + kCancelGrace,
            [](gpointer abandoned) {
                *static_cast<bool*>(abandoned) = true;
                return G_SOURCE_REMOVE;
            },
            &m_abandoned);
    }

    ~Conversation() {
        g_source_destroy(m_cancelTimer);
        g_source_unref(m_cancelTimer);
        g_source_destroy(m_abandonTimer);
        g_source_unref(m_abandonTimer);
        g_main_context_pop_thread_default(context());
    }

    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    // Starts one asynchronous call through `start(cancellable, callback, data)` and waits for its
    // result; nullptr when the conversation ran out of time.
    template <typename Start>
    GObjectPtr<GAsyncResult> await(Start start) {
        auto* pending = new Pending;
        start(m_cancellable.get(), &Pending::ready, pending);
        while (!pending->result && !m_abandoned)
            g_main_context_iteration(context(), TRUE);
        GObjectPtr<GAsyncResult> result(
            pending->result ? G_ASYNC_RESULT(g_object_ref(pending->result)) : nullptr);
        Pending::release(pending);
        return result;
    }

private:
    // Shared by the waiting caller and the callback; the last one to let go frees it, so a call
    // abandoned here can still answer later.
    struct Pending {
        int owners = 2;
        GAsyncResult* result = nullptr;

        static void ready(GObject*, GAsyncResult* result, gpointer data) {
            auto* self = static_cast<Pending*>(data);
            self->result = G_ASYNC_RESULT(g_object_ref(result));
            release(self);
        }
        static void release(Pending* self) {
            if (--self->owners > 0)
                return;
            if (self->result)
                g_object_unref(self->result);
            delete self;
        }
    };

    // One per thread, released when the thread ends: the keyring's threads come and go with their
    // pools' idle expiry, and every context holds a wake-up descriptor.
    struct ThreadContext {
        GMainContext* const context = g_main_context_new();
        ThreadContext() = default;
        ThreadContext(const ThreadContext&) = delete;
        ThreadContext& operator=(const ThreadContext&) = delete;
        ~ThreadContext() { g_main_context_unref(context); }
    };

    static GMainContext* context() {
        static thread_local const ThreadContext own;
        return own.context;
    }

    static GSource* attachTimer(std::chrono::milliseconds after, GSourceFunc fire, gpointer data) {
        GSource* source = g_timeout_source_new(static_cast<guint>(after.count()));
        g_source_set_callback(source, fire, data, nullptr);
        g_source_attach(source, context());
        return source;
    }

    GObjectPtr<GCancellable> m_cancellable;
    GSource* m_cancelTimer = nullptr;
    GSource* m_abandonTimer = nullptr;
    bool m_abandoned = false;
};

// Connects to the session bus and opens a Secret Service with an encrypted transfer session; null
// when there is no bus or no service on it.
GObjectPtr<SecretService> openService(Conversation& conversation) {
    if (!sessionBusConfigured())
        return nullptr;
    GObjectPtr<GAsyncResult> connected =
        conversation.await([](auto cancellable, auto done, auto data) {
            g_bus_get(G_BUS_TYPE_SESSION, cancellable, done, data);
        });
    if (!connected)
        return nullptr;
    GError* error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_finish(connected.get(), &error));
    GErrorPtr busError(error);
    if (!bus)
        return nullptr;
    // GIO's shared connection would end the whole process when the bus goes away.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);

    GObjectPtr<GAsyncResult> opened =
        conversation.await([](auto cancellable, auto done, auto data) {
            secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION,
                                cancellable, done, data);
        });
    if (!opened)
        return nullptr;
    GObjectPtr<SecretService> service(secret_service_open_finish(opened.get(), &error));
    GErrorPtr openError(error);
    return service;
}

// The first item of `account`; `flags` say whether to unlock it and whether to load its secret.
// `failed` tells a refused search apart from an absent item.
GObjectPtr<SecretItem> findItem(Conversation& conversation, SecretService* service,
                                const QByteArray& account, SecretSearchFlags flags, bool& failed) {
    const AttributesPtr attributes = attributesFor(account);
    GObjectPtr<GAsyncResult> searched = conversation.await([&](auto cancellable, auto done,
                                                               auto data) {
        secret_service_search(service, schema(), attributes.get(), flags, cancellable, done, data);
    });
    failed = !searched;
    if (!searched)
        return nullptr;
    GError* error = nullptr;
    ItemListPtr items(secret_service_search_finish(service, searched.get(), &error));
    GErrorPtr searchError(error);
    failed = searchError != nullptr;
    if (!items)
        return nullptr;
    return GObjectPtr<SecretItem>(SECRET_ITEM(g_object_ref(items->data)));
}

} // namespace

namespace SecretsKeyring {

Answer read(const QByteArray& account) {
    Conversation conversation(kReadLimit);
    const GObjectPtr<SecretService> service = openService(conversation);
    if (!service)
        return {};
    // A locked keyring is not unlocked here: a read has no user waiting for it, and a prompt at
    // every read would pester the user. A locked item is found without its secret, and that is
    // a failed read, not an absent item.
    bool failed = false;
    const GObjectPtr<SecretItem> item =
        findItem(conversation, service.get(), account, SECRET_SEARCH_LOAD_SECRETS, failed);
    if (failed)
        return {};
    if (!item)
        return {Outcome::absent, {}};
    const SecretValuePtr value(secret_item_get_secret(item.get()));
    if (!value)
        return {};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return {Outcome::found, QByteArray(bytes, static_cast<qsizetype>(length))};
}

bool write(const QByteArray& account, const QByteArray& bytes) {
    Conversation conversation(kWriteLimit);
    const GObjectPtr<SecretService> service = openService(conversation);
    if (!service)
        return false;
    const SecretValuePtr secret(secret_value_new(bytes.constData(), bytes.size(), "text/plain"));

    // The search may unlock the keyring, which can prompt: the user has just asked to save.
    bool failed = false;
    const GObjectPtr<SecretItem> item =
        findItem(conversation, service.get(), account, SECRET_SEARCH_UNLOCK, failed);
    if (failed)
        return false;
    GError* error = nullptr;
    if (item) {
        // Replaced in place: the item keeps its label, collection and other attributes.
        GObjectPtr<GAsyncResult> updated =
            conversation.await([&](auto cancellable, auto done, auto data) {
                secret_item_set_secret(item.get(), secret.get(), cancellable, done, data);
            });
        if (!updated)
            return false;
        const bool ok = secret_item_set_secret_finish(item.get(), updated.get(), &error);
        const GErrorPtr updateError(error);
        return ok;
    }

    const AttributesPtr attributes = attributesFor(account);
    const QByteArray label = QByteArrayLiteral("Hourward: ") + account;
    GObjectPtr<GAsyncResult> stored = conversation.await([&](auto cancellable, auto done,
                                                             auto data) {
        secret_service_store(service.get(), schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                             label.constData(), secret.get(), cancellable, done, data);
    });
    if (!stored)
        return false;
    const bool ok = secret_service_store_finish(service.get(), stored.get(), &error);
    const GErrorPtr storeError(error);
    return ok;
}

} // namespace SecretsKeyring
