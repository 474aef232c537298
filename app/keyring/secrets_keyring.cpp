#include "app/keyring/secrets_keyring.h"

#include <QFileInfo>
#include <QList>

// The calls by object path (the transfer session to close, the collections to unlock) are in the
// part of libsecret it calls unstable; they have not changed since they were added.
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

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

struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// Whether the last look at the keyring found a collection locked (-1: not looked yet), and how
// many times it was found unlocked after having been found locked.
std::atomic<int> s_lockedSeen{-1};
std::atomic<quint64> s_openings{0};

void noteLocked(bool locked) {
    if (s_lockedSeen.exchange(locked ? 1 : 0) == 1 && !locked)
        ++s_openings;
}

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

// One per thread, released when the thread ends: the keyring's threads come and go with their
// pools' idle expiry, and every context holds a wake-up descriptor.
struct ThreadContext {
    GMainContext* const context = g_main_context_new();
    ThreadContext() = default;
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;
    ~ThreadContext() { g_main_context_unref(context); }
};

GMainContext* context() {
    static thread_local const ThreadContext own;
    return own.context;
}

// Handles what waits on the thread's context without blocking: late answers, signals, and the
// clean-up GDBus hands back to the context a subscription was made on when an object is dropped
// (left undone, each proxy dropped would leak its subscriptions' data).
void drainContext() {
    while (g_main_context_iteration(context(), FALSE)) {
    }
}

// One conversation with the Secret Service, driven on a private main context of its own so that
// no Qt event is handled meanwhile and the caller is back within the limit whatever the service
// does: at the limit every call in flight is cancelled, and a call that ignores the cancellation
// is abandoned shortly after (its late answer is dropped during a later conversation).
class Conversation {
public:
    explicit Conversation(std::chrono::milliseconds limit) : m_cancellable(g_cancellable_new()) {
        g_main_context_push_thread_default(context());
        // What arrived since the thread's last conversation (the signals of its service, late
        // answers of abandoned calls) is handled first, so the service's view of the bus is
        // current.
        while (g_main_context_iteration(context(), FALSE)) {
        }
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
        // The conversation's objects are dropped by now (it is made first and ends last).
        drainContext();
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

// The Secret Service this thread talks to, opened once and kept while the thread lives: every
// service opened holds a transfer session in the keyring daemon until this process leaves the
// bus, so one per call would grow the daemon without end. Reopened when the keyring that answers
// is a different one (restarted) or after a call failed; the old session is closed then.
class ThreadService {
public:
    ThreadService() = default;
    ThreadService(const ThreadService&) = delete;
    ThreadService& operator=(const ThreadService&) = delete;
    ~ThreadService() { forget(); }

    static ThreadService& own() {
        static thread_local ThreadService service;
        return service;
    }

    // The thread's service, opened when there is none or its keyring is gone; null when there is
    // no bus or no service on it.
    SecretService* get(Conversation& conversation) {
        if (m_service && !sameOwner())
            forget();
        if (!m_service)
            m_service = open(conversation);
        if (m_service) {
            gchar* owner = g_dbus_proxy_get_name_owner(G_DBUS_PROXY(m_service.get()));
            m_owner = QByteArray(owner);
            g_free(owner);
        }
        return m_service.get();
    }

    // Closes the transfer session (without waiting for the answer) and drops the service.
    void forget() {
        if (!m_service)
            return;
        const gchar* session = secret_service_get_session_dbus_path(m_service.get());
        if (session && !m_owner.isEmpty()) {
            g_dbus_connection_call(g_dbus_proxy_get_connection(G_DBUS_PROXY(m_service.get())),
                                   m_owner.constData(), session, "org.freedesktop.Secret.Session",
                                   "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                                   nullptr, nullptr, nullptr);
        }
        m_service.reset();
        m_owner.clear();
        drainContext();
    }

private:
    bool sameOwner() const {
        gchar* owner = g_dbus_proxy_get_name_owner(G_DBUS_PROXY(m_service.get()));
        const bool same = owner && m_owner == owner;
        g_free(owner);
        return same;
    }

    // Connects to the session bus and opens a Secret Service with an encrypted transfer session.
    static GObjectPtr<SecretService> open(Conversation& conversation) {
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

    GObjectPtr<SecretService> m_service;
    // The unique bus name of the keyring that opened the session.
    QByteArray m_owner;
};

// One property of an object of the service, read straight from the bus (libsecret's copies of
// properties are only as fresh as the last signal it handled); null when it did not answer.
GVariant* property(Conversation& conversation, SecretService* service, const char* path,
                   const char* interface, const char* name) {
    GDBusProxy* proxy = G_DBUS_PROXY(service);
    GDBusConnection* bus = g_dbus_proxy_get_connection(proxy);
    GObjectPtr<GAsyncResult> answered =
        conversation.await([&](auto cancellable, auto done, auto data) {
            g_dbus_connection_call(bus, g_dbus_proxy_get_name(proxy), path,
                                   "org.freedesktop.DBus.Properties", "Get",
                                   g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"),
                                   G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable, done, data);
        });
    if (!answered)
        return nullptr;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(bus, answered.get(), &error);
    const GErrorPtr callError(error);
    if (!reply)
        return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
}

// The keyring's locked collections; empty when the keyring did not say. Some keyrings (KeePassXC)
// list no items at all for a locked database, and may ask the user to unlock it whenever one
// searches: an empty search then says nothing about the item.
std::optional<QList<QByteArray>> lockedCollections(Conversation& conversation,
                                                   SecretService* service) {
    const VariantPtr collections(property(conversation, service,
                                          g_dbus_proxy_get_object_path(G_DBUS_PROXY(service)),
                                          "org.freedesktop.Secret.Service", "Collections"));
    if (!collections || !g_variant_is_of_type(collections.get(), G_VARIANT_TYPE("ao")))
        return std::nullopt;
    GVariantIter paths;
    g_variant_iter_init(&paths, collections.get());
    const gchar* path = nullptr;
    QList<QByteArray> locked;
    while (g_variant_iter_next(&paths, "&o", &path)) {
        const VariantPtr state(
            property(conversation, service, path, "org.freedesktop.Secret.Collection", "Locked"));
        if (!state || !g_variant_is_of_type(state.get(), G_VARIANT_TYPE_BOOLEAN))
            return std::nullopt;
        if (g_variant_get_boolean(state.get()))
            locked.append(QByteArray(path));
    }
    return locked;
}

// Asks the keyring to unlock `collections`, which may prompt the user; false when it did not
// unlock them all.
bool unlock(Conversation& conversation, SecretService* service,
            const QList<QByteArray>& collections) {
    std::vector<const gchar*> paths;
    for (const QByteArray& path : collections)
        paths.push_back(path.constData());
    paths.push_back(nullptr);
    GObjectPtr<GAsyncResult> answered =
        conversation.await([&](auto cancellable, auto done, auto data) {
            secret_service_unlock_dbus_paths(service, paths.data(), cancellable, done, data);
        });
    if (!answered)
        return false;
    gchar** unlocked = nullptr;
    GError* error = nullptr;
    const gint count =
        secret_service_unlock_dbus_paths_finish(service, answered.get(), &unlocked, &error);
    const GErrorPtr unlockError(error);
    g_strfreev(unlocked);
    return count == static_cast<gint>(collections.size());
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
    ThreadService& thread = ThreadService::own();
    SecretService* const service = thread.get(conversation);
    if (!service)
        return {};
    // A read has no user waiting for it: a locked keyring is neither unlocked nor searched, since
    // a search can prompt, and what it would list (nothing, or items without their secrets) tells
    // nothing about the item.
    const std::optional<QList<QByteArray>> locked = lockedCollections(conversation, service);
    if (!locked) {
        thread.forget();
        return {};
    }
    noteLocked(!locked->isEmpty());
    if (!locked->isEmpty())
        return {Outcome::failed, {}, true};
    bool failed = false;
    const GObjectPtr<SecretItem> item =
        findItem(conversation, service, account, SECRET_SEARCH_LOAD_SECRETS, failed);
    if (failed) {
        thread.forget();
        return {};
    }
    if (!item) {
        // Locked between the look and the search, a keyring that then lists nothing would make
        // the item seem absent.
        const std::optional<QList<QByteArray>> after = lockedCollections(conversation, service);
        if (!after || !after->isEmpty())
            return {Outcome::failed, {}, after.has_value()};
        return {Outcome::absent, {}, false};
    }
    const SecretValuePtr value(secret_item_get_secret(item.get()));
    if (!value)
        return {};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return {Outcome::found, QByteArray(bytes, static_cast<qsizetype>(length)), false};
}

bool write(const QByteArray& account, const QByteArray& bytes) {
    Conversation conversation(kWriteLimit);
    ThreadService& thread = ThreadService::own();
    SecretService* const service = thread.get(conversation);
    if (!service)
        return false;
    const SecretValuePtr secret(secret_value_new(bytes.constData(), bytes.size(), "text/plain"));

    // Unlocking may prompt: the user has just asked to save. A keyring that lists nothing while
    // locked is unlocked before the search, so that the stored item is replaced, not duplicated.
    const std::optional<QList<QByteArray>> locked = lockedCollections(conversation, service);
    if (!locked) {
        thread.forget();
        return false;
    }
    if (!locked->isEmpty() && !unlock(conversation, service, *locked)) {
        noteLocked(true);
        return false;
    }
    noteLocked(false);
    bool failed = false;
    const GObjectPtr<SecretItem> item =
        findItem(conversation, service, account, SECRET_SEARCH_UNLOCK, failed);
    if (failed) {
        thread.forget();
        return false;
    }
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
    GObjectPtr<GAsyncResult> stored =
        conversation.await([&](auto cancellable, auto done, auto data) {
            secret_service_store(service, schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                 label.constData(), secret.get(), cancellable, done, data);
        });
    if (!stored)
        return false;
    const bool ok = secret_service_store_finish(service, stored.get(), &error);
    const GErrorPtr storeError(error);
    return ok;
}

quint64 openings() {
    return s_openings;
}

} // namespace SecretsKeyring
