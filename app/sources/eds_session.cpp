#include "app/sources/eds_session.h"

#include "app/sources/eds_component.h"
#include "calendar/calendar_ics_writer.h"
#include "calendar/calendar_meeting_rules.h"

#include <QPromise>
#include <QTimeZone>
#include <QUuid>

#include <libecal/libecal.h>

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace {

// The registry's well-known name on the session bus; it quitting is seen as this name vanishing.
constexpr const char* kRegistryName = "org.gnome.evolution.dataserver.Sources5";
// How long a first connection may wait for a calendar's backend to come online before its cached
// events are read as they are.
constexpr guint32 kConnectWaitSeconds = 3;

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
// Owns exactly one reference, so it may only be given pointers that come with one, not borrowed
// ones.
template <typename T>
using ObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Asks the bus itself (org.freedesktop.DBus) a question whose answer is one value.
GVariant* askBus(GDBusConnection* bus, const char* method, GVariant* arguments) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply)
        return nullptr;
    // The reply is a tuple around the value. The child carries its own reference, so it outlives
    // the reply and the caller has to release it.
    GVariant* value = g_variant_get_child_value(reply, 0);
    g_variant_unref(reply);
    return value;
}

bool registryRuns(GDBusConnection* bus) {
    // The call takes over the floating argument variant, so only the answer is released here. A
    // failed call counts as not running.
    GVariant* owned = askBus(bus, "NameHasOwner", g_variant_new("(s)", kRegistryName));
    const bool runs = owned && g_variant_get_boolean(owned);
    if (owned)
        g_variant_unref(owned);
    return runs;
}

// Whether the bus can start the registry: the data server is installed for this session.
bool registryStartable(GDBusConnection* bus) {
    GVariant* names = askBus(bus, "ListActivatableNames", nullptr);
    if (!names)
        return false;
    bool found = false;
    const gsize count = g_variant_n_children(names);
    for (gsize i = 0; i < count && !found; ++i) {
        const gchar* name = nullptr;
        // `&s` borrows the string from `names`, so it must be compared before `names` is released.
        g_variant_get_child(names, i, "&s", &name);
        found = g_strcmp0(name, kRegistryName) == 0;
    }
    g_variant_unref(names);
    return found;
}

QString displayName(ESource* source) {
    return QString::fromUtf8(e_source_get_display_name(source));
}

} // namespace

struct EdsSession::State {
    struct Calendar {
        ObjectPtr<ECalClient> client;
        // Null when the server gave no view; the calendar is still read then, but changes to its
        // events are not reported. Declared after the client, so it is released first.
        ObjectPtr<ECalClientView> view;
        QStringList addresses;
    };

    explicit State(std::function<void()> notify) : notifyChanged(std::move(notify)) {}
    ~State() {
        forget();
        g_object_unref(cancel);
    }

    void changed() {
        const std::lock_guard held(notifyLock);
        if (notifyChanged)
            notifyChanged();
    }
    // From the session's owner when it goes: nothing is reported after this returns.
    void silence() {
        const std::lock_guard held(notifyLock);
        notifyChanged = nullptr;
    }

    std::mutex notifyLock;
    std::function<void()> notifyChanged;
    // Cancelled when the session ends: a call to a server that hangs returns at once.
    GCancellable* cancel = g_cancellable_new();
    // By source uid: the calendar's name and the meetings of its last successful read, standing
    // in while it fails.
    struct Kept {
        QString name;
        QList<Meeting> meetings;
    };
    std::map<QString, Kept> lastGood;

    // The kept meetings of calendar `uid` in the question's window, reported as unreadable.
    void standIn(const QString& uid, const Question& question, Look& seen, QList<Meeting>& found) {
        const Kept& kept = lastGood[uid];
        seen.unreadable.append(kept.name);
        for (const Meeting& meeting : kept.meetings) {
            if (meeting.start >= question.from && meeting.start < question.to)
                found.append(meeting);
        }
    }
    GDBusConnection* bus = nullptr;
    ESourceRegistry* registry = nullptr;
    guint registryWatch = 0;
    // By source uid.
    std::map<QString, Calendar> calendars;
    // Sources whose backend died since the last look; reconnected then.
    QStringList died;

    // Drops the registry and every client: the next look starts afresh.
    void forget() {
        // Handlers go before the references: an object somebody else still holds could otherwise
        // signal a `State` that no longer exists.
        for (auto& [uid, calendar] : calendars) {
            g_signal_handlers_disconnect_by_data(calendar.client.get(), this);
            if (calendar.view) {
                g_signal_handlers_disconnect_by_data(calendar.view.get(), this);
                e_cal_client_view_stop(calendar.view.get(), nullptr);
            }
        }
        calendars.clear();
        died.clear();
        if (registryWatch)
            g_bus_unwatch_name(registryWatch);
        registryWatch = 0;
        if (registry) {
            g_signal_handlers_disconnect_by_data(registry, this);
            g_object_unref(registry);
        }
        registry = nullptr;
        if (bus)
            g_object_unref(bus);
        bus = nullptr;
    }

    static void onSourceEvent(ESourceRegistry*, ESource*, gpointer self) {
        static_cast<State*>(self)->changed();
    }
    static void onObjects(ECalClientView*, gpointer, gpointer self) {
        static_cast<State*>(self)->changed();
    }
    static void onRegistryGone(GDBusConnection*, const gchar*, gpointer data) {
        auto* self = static_cast<State*>(data);
        // Forgetting comes first, so that the look asked for in answer to the change connects
        // again rather than using the lost registry.
        self->forget();
        self->changed();
    }
    static void onBackendDied(EClient* client, gpointer data) {
        auto* self = static_cast<State*>(data);
        // Only noted, not dropped: this client is in the middle of emitting the signal. `calendar`
        // replaces it the next time that uid is asked for.
        self->died.append(QString::fromUtf8(e_source_get_uid(e_client_get_source(client))));
        self->changed();
    }

    // Connects to the registry unless already connected; answers whether it is, and when not,
    // whether the data server is missing altogether.
    bool connect(bool& installed) {
        // Turns false only without a session bus or when the registry neither runs nor can be
        // started. A registry that fails to start leaves it true, which is how a broken data
        // server is told from a missing one.
        installed = true;
        if (registry)
            return true;
        GError* raw = nullptr;
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
        if (!bus) {
            installed = false;
            g_error_free(raw);
            return false;
        }
        // Checked before the registry object is made, so that a desktop without the data server is
        // recognised without trying to start it.
        if (!registryRuns(bus) && !registryStartable(bus)) {
            installed = false;
            g_object_unref(bus);
            bus = nullptr;
            return false;
        }
        registry = e_source_registry_new_sync(nullptr, &raw);
        // A registry that could not start leaves an object that knows no sources.
        if (!registry || !registryRuns(bus)) {
            g_clear_error(&raw);
            if (registry)
                g_object_unref(registry);
            registry = nullptr;
            g_object_unref(bus);
            bus = nullptr;
            return false;
        }
        for (const char* signal : {"source-added", "source-removed", "source-changed",
                                   "source-enabled", "source-disabled"})
            g_signal_connect(registry, signal, G_CALLBACK(onSourceEvent), this);
        // Connected last, once nothing can fail any more, so the early returns above have no watch
        // or handlers to undo.
        registryWatch =
            g_bus_watch_name_on_connection(bus, kRegistryName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                           nullptr, onRegistryGone, this, nullptr);
        return true;
    }

    // The calendar's client, connected (and watched) on first use; null when it cannot be.
    Calendar* calendar(ESource* source) {
        const QString uid = QString::fromUtf8(e_source_get_uid(source));
        if (died.removeAll(uid) > 0)
            dropCalendar(uid);
        if (const auto found = calendars.find(uid); found != calendars.end())
            return &found->second;
        GError* raw = nullptr;
        EClient* client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                                                    kConnectWaitSeconds, cancel, &raw);
        if (!client) {
            g_clear_error(&raw);
            return nullptr;
        }
        Calendar made;
        made.client.reset(E_CAL_CLIENT(client));
        // Floating times are the user's local time, as everywhere else in the application.
        const QByteArray zoneName = QTimeZone::systemTimeZoneId();
        if (ICalTimezone* zone = i_cal_timezone_get_builtin_timezone(zoneName.constData()))
            e_cal_client_set_default_timezone(made.client.get(), zone);
        gchar* address = nullptr;
        if (e_client_get_backend_property_sync(client, E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS,
                                               &address, nullptr, nullptr) &&
            address && *address)
            made.addresses.append(QString::fromUtf8(address));
        g_free(address);
        g_signal_connect(client, "backend-died", G_CALLBACK(onBackendDied), this);

        ECalClientView* view = nullptr;
        if (e_cal_client_get_view_sync(made.client.get(), "#t", &view, nullptr, nullptr) && view) {
            made.view.reset(view);
            // Changes only: the objects already there are read by the looks themselves.
            e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
            for (const char* signal : {"objects-added", "objects-modified", "objects-removed"})
                g_signal_connect(view, signal, G_CALLBACK(onObjects), this);
            e_cal_client_view_start(view, nullptr);
        }
        return &calendars.emplace(uid, std::move(made)).first->second;
    }

    void dropCalendar(const QString& uid) {
        const auto found = calendars.find(uid);
        if (found == calendars.end())
            return;
        g_signal_handlers_disconnect_by_data(found->second.client.get(), this);
        if (found->second.view) {
            g_signal_handlers_disconnect_by_data(found->second.view.get(), this);
            e_cal_client_view_stop(found->second.view.get(), nullptr);
        }
        calendars.erase(found);
    }

    // The display name of the source's parent, or an empty string when it has no parent or the
    // registry does not know it.
    QString accountOf(ESource* source) const {
        const gchar* parent = e_source_get_parent(source);
        if (!parent || !*parent)
            return {};
        const ObjectPtr<ESource> account(e_source_registry_ref_source(registry, parent));
        return account ? displayName(account.get()) : QString();
    }

    Look look(const Question& question) {
        Look seen;
        seen.reachable = connect(seen.installed);
        if (!seen.reachable) {
            // A registry that went away takes no meeting with it until it is back.
            QList<Meeting> found;
            for (const auto& entry : lastGood)
                standIn(entry.first, question, seen, found);
            seen.events = CalendarMeetingRules::uniqueByStart(std::move(found));
            return seen;
        }
        GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        QList<Meeting> found;
        QStringList present;
        for (GList* item = sources; item; item = item->next) {
            auto* source = E_SOURCE(item->data);
            const QString uid = QString::fromUtf8(e_source_get_uid(source));
            present.append(uid);
            const QString name = displayName(source);
            seen.calendars.append({uid, name, accountOf(source)});
            if (question.excluded.contains(uid))
                continue;
            Calendar* calendar = this->calendar(source);
            const std::optional<QList<CalendarOccurrence>> occurrences =
                calendar
                    ? EdsComponent::occurrences(calendar->client.get(), question.from, question.to,
                                                calendar->addresses + question.addresses, cancel)
                    : std::nullopt;
            if (!occurrences) {
                // A factory that crashed or a backend that cannot reach its server: its last
                // meetings stand until it answers again, through a fresh connection.
                dropCalendar(uid);
                lastGood[uid].name = name;
                standIn(uid, question, seen, found);
                continue;
            }
            Kept& kept = lastGood[uid];
            kept.name = name;
            QList<Meeting>& good = kept.meetings;
            good.clear();
            for (Meeting& meeting : CalendarMeetingRules::meetingsOf(*occurrences, question.from)) {
                if (meeting.start >= question.to)
                    continue;
                meeting.calendar = name;
                good.append(meeting);
                found.append(std::move(meeting));
            }
        }
        std::erase_if(lastGood, [&](const auto& entry) {
            return !present.contains(entry.first) || question.excluded.contains(entry.first);
        });
        g_list_free_full(sources, g_object_unref);
        // Calendars removed or disabled are no longer watched.
        for (auto it = calendars.begin(); it != calendars.end();) {
            const QString uid = it->first;
            ++it;
            if (!present.contains(uid))
                dropCalendar(uid);
        }
        seen.calendars = sortedByName(std::move(seen.calendars));
        seen.events = CalendarMeetingRules::uniqueByStart(std::move(found));
        return seen;
    }

    // Success is told by `calendar` being set in the outcome; on every other path it stays empty
    // and the caller turns to `error`.
    Created create(const NewCalendarEvent& event, double now) {
        Created outcome;
        bool installed = false;
        if (!connect(installed)) {
            outcome.error = CalendarWriteError::noWritableCalendar;
            return outcome;
        }
        const ObjectPtr<ESource> source(e_source_registry_ref_default_calendar(registry));
        Calendar* calendar = source ? this->calendar(source.get()) : nullptr;
        // The default calendar can itself be read-only, which counts the same as having none.
        if (!calendar || e_client_is_readonly(E_CLIENT(calendar->client.get()))) {
            outcome.error = CalendarWriteError::noWritableCalendar;
            return outcome;
        }
        const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QByteArray text = CalendarIcsWriter::event(event, uid, now);
        const ObjectPtr<ICalComponent> file(i_cal_component_new_from_string(text.constData()));
        // The text is parsed as a whole calendar, but the server is handed just the event inside
        // it. Null covers both a text that does not parse and one without an event.
        const ObjectPtr<ICalComponent> vevent(
            file ? i_cal_component_get_first_component(file.get(), I_CAL_VEVENT_COMPONENT)
                 : nullptr);
        if (!vevent)
            return outcome;
        if (!e_cal_client_create_object_sync(calendar->client.get(), vevent.get(),
                                             E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr, nullptr))
            return outcome;
        outcome.calendar = displayName(source.get());
        return outcome;
    }
};

// The session's thread and its GLib main context. Jobs are idle sources on that context; a job
// still queued when the session ends answers its future with an empty result.
struct EdsSession::Thread {
    // What the worker uses, shared with it: a worker left behind at the end keeps it alive.
    struct Core {
        GMainContext* context = g_main_context_new();
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        std::unique_ptr<State> state;
        std::promise<void> ended;

        Core() = default;
        Core(const Core&) = delete;
        Core& operator=(const Core&) = delete;
        ~Core() {
            g_main_loop_unref(loop);
            g_main_context_unref(context);
        }
    };
    std::shared_ptr<Core> core = std::make_shared<Core>();
    std::future<void> ended = core->ended.get_future();
    std::thread worker;

    explicit Thread(std::function<void()> changed) {
        core->state = std::make_unique<State>(std::move(changed));
        worker = std::thread([core = core] {
            g_main_context_push_thread_default(core->context);
            g_main_loop_run(core->loop);
            // Clients and views are released on the context they were made on.
            core->state.reset();
            g_main_context_pop_thread_default(core->context);
            core->ended.set_value();
        });
    }

    ~Thread() {
        core->state->silence();
        g_cancellable_cancel(core->state->cancel);
        g_main_context_invoke(
            core->context,
            +[](gpointer running) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(running));
                return G_SOURCE_REMOVE;
            },
            core->loop);
        // Closing the application must not wait on a server that ignores the cancellation.
        if (ended.wait_for(std::chrono::milliseconds(stopWaitMilliseconds)) ==
            std::future_status::ready)
            worker.join();
        else
            worker.detach();
    }

    template <typename T>
    struct Job {
        std::function<T(State&)> work;
        QPromise<T> promise;
        State* state = nullptr;
        bool done = false;

        // GLib deletes the job whether its source ran or was dropped, so the future is finished
        // either way and nobody waits on it forever.
        ~Job() {
            if (!done)
                promise.addResult(T{});
            promise.finish();
        }
    };

    template <typename T>
    QFuture<T> post(std::function<T(State&)> work) {
        auto* job = new Job<T>{std::move(work), QPromise<T>(), core->state.get(), false};
        QFuture<T> future = job->promise.future();
        job->promise.start();
        g_main_context_invoke_full(
            core->context, G_PRIORITY_DEFAULT,
            +[](gpointer data) -> gboolean {
                auto* queued = static_cast<Job<T>*>(data);
                queued->promise.addResult(queued->work(*queued->state));
                queued->done = true;
                return G_SOURCE_REMOVE;
            },
            job, +[](gpointer data) { delete static_cast<Job<T>*>(data); });
        return future;
    }
};

EdsSession::EdsSession(std::function<void()> changed)
    : m_thread(std::make_unique<Thread>(std::move(changed))) {}

EdsSession::~EdsSession() = default;

QFuture<EdsSession::Look> EdsSession::look(const Question& question) {
    // The question is copied into the job, since the caller's may be gone by the time the worker
    // gets to it.
    return m_thread->post<Look>([question](State& state) { return state.look(question); });
}

QFuture<EdsSession::Created> EdsSession::create(const NewCalendarEvent& event, double now) {
    // Copied for the same reason; `now` is the time of asking, not of running.
    return m_thread->post<Created>([event, now](State& state) { return state.create(event, now); });
}
