/*
 * Connects the settings screen to the settings store, the keyring and the server. Services arrive
 * through the constructor or from the first model; open() then starts the keyring reads and loads
 * the excluded calendars. A typed secret stays in its field, marked as edited, until save()
 * compares it with the stored value and writes it. Testing and connecting both run save() first,
 * then go on to a network task. Those tasks are free functions that receive the model and the link
 * as arguments, so they can finish after the controller is gone.
 */
#include "app/ui/settings/settings_controller.h"

#include "app/keyring/secrets.h"
#include "app/sources/fantastical_access.h"
#include "app/ui/meeting_format.h"
#include "app/ui/settings/account_groups.h"
#include "app/ui/tone.h"
#include "net/network.h"

#include <QStringList>

#include <utility>

namespace {

const QString kSaved = QStringLiteral("Credentials saved in your keyring.");
const QString kSaveFailed = QStringLiteral("Your keyring could not save the credentials.");
const QString kPartlySaved = QStringLiteral("Saved in your keyring: %1. Not saved: %2.");
const QString kTestAccepted =
    QStringLiteral("Test accepted by Pushover. Confirm it appeared on your phone.");
const QString kTestFailed =
    QStringLiteral("Test failed. Check the application token and connection.");
const QString kConnectFailed =
    QStringLiteral("Credentials saved locally. Could not configure phone delivery on your server.");
const QString kRemoveFailed =
    QStringLiteral("Could not remove the shared schedule from your server. Reconnect before "
                   "turning sharing off.");

// Pushover's user keys and application tokens are exactly this long.
constexpr qsizetype kPushoverKeyLength = 30;

// The tasks hold the model and the application's link alone, never the controller, which goes
// with its screen.

QCoro::Task<> sendTestMessage(QPointer<AppModel> model, NetworkLink* network, bool viaServer) {
    // Stays false when there is no link, so a test that could not be sent is reported as failed.
    bool accepted = false;
    if (network && viaServer)
        accepted = bool(co_await network->serverTest());
    else if (network)
        accepted = bool(co_await network->pushTest());
    // The model can be destroyed while the request is awaited, so it is checked after the answer,
    // not before.
    if (model)
        model->setNotice(accepted ? kTestAccepted : kTestFailed);
}

// The keys are taken by value, so they live in the task and do not depend on the screen's fields.
// With a key of 29 characters the hand-over is skipped without a notice and only the refresh runs.
QCoro::Task<> handCredentialsToServer(QPointer<AppModel> model, NetworkLink* network, QString user,
                                      QString token) {
    // Trimmed as they are stored and sent from here.
    if (network && user.size() == kPushoverKeyLength && token.size() == kPushoverKeyLength) {
        const bool configured =
            bool(co_await network->handOverPushover(std::move(user), std::move(token)));
        // Success sets no notice here, which leaves the one from the save step standing. The
        // refresh below runs after a failure too.
        if (!configured && model)
            model->setNotice(kConnectFailed);
    }
    if (model)
        co_await model->refresh();
}

QCoro::Task<> clearSharedSchedule(QPointer<AppModel> model, NetworkLink* network) {
    // A missing link counts as not removed, so the user is told that the schedule may still be on
    // the server.
    const bool removed = network && bool(co_await network->clearSnapshot());
    if (!model)
        co_return;
    if (!removed) {
        model->setNotice(kRemoveFailed);
        co_return;
    }
    co_await model->refresh();
}

} // namespace

SettingsController::SettingsController(QObject* parent) : QObject(parent) {}

// The services given here must include settings, since open() dereferences them. A model set later
// then leaves these services in place.
SettingsController::SettingsController(SettingsServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    open();
}

SettingsController::~SettingsController() = default;

void SettingsController::open() {
    // Runs up to its first wait and then returns, so the excluded calendars are loaded without
    // waiting for the keyring.
    loadCredentials();
    const QStringList excluded = m_services.settings->excludedCalendars();
    m_excluded = QSet<QString>(excluded.begin(), excluded.end());
}

void SettingsController::setModel(AppModel* model) {
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    // Decided before m_services is filled, since the test would be false afterwards. A second
    // model replaces m_model only; settings and keyring stay those of the first.
    const bool firstServices = m_model && !m_services.settings;
    if (firstServices) {
        m_services = SettingsServices::of(*m_model);
        open();
    }
    if (m_model) {
        connect(m_model, &AppModel::calendarsChanged, this, &SettingsController::calendarsChanged);
        connect(m_model, &AppModel::cloudStatusChanged, this,
                &SettingsController::serverToneChanged);
    }
    Q_EMIT modelChanged();
    // These getters returned empty or false values while there were no settings. The secrets are
    // not announced here because loadCredentials signals them as they arrive.
    if (firstServices) {
        Q_EMIT serverURLChanged();
        Q_EMIT uploadSnapshotChanged();
        Q_EMIT soundEnabledChanged();
        Q_EMIT userAddressesChanged();
    }
    // Sent for a null model as well: these values are computed from the model, so the view must
    // drop the old ones.
    Q_EMIT calendarsChanged();
    Q_EMIT serverConfiguredChanged();
    Q_EMIT serverToneChanged();
}

// ---- Persisted fields ----

QString SettingsController::serverURL() const {
    return m_services.settings ? m_services.settings->serverURL() : QString();
}

void SettingsController::setServerURL(const QString& url) {
    if (!m_services.settings || url == serverURL())
        return;
    // Taken before the write so that the two server signals go out only when the answer flips, not
    // on each change to the address.
    const bool wasConfigured = serverConfigured();
    m_services.settings->setServerURL(url);
    Q_EMIT serverURLChanged();
    if (wasConfigured != serverConfigured()) {
        Q_EMIT serverConfiguredChanged();
        Q_EMIT serverToneChanged();
    }
}

bool SettingsController::uploadSnapshot() const {
    return m_services.settings && m_services.settings->uploadMacSnapshot();
}

void SettingsController::setUploadSnapshot(bool upload) {
    if (!m_services.settings || upload == uploadSnapshot())
        return;
    // The choice is stored before the removal starts and is not rolled back: if the server cannot
    // be reached, sharing stays off here and a notice reports the failure.
    m_services.settings->setUploadMacSnapshot(upload);
    Q_EMIT uploadSnapshotChanged();
    // Switching sharing on needs nothing here: the next refresh uploads.
    if (!upload && serverConfigured())
        removeSharedSchedule();
}

bool SettingsController::soundEnabled() const {
    return m_services.settings && m_services.settings->soundEnabled();
}

void SettingsController::setSoundEnabled(bool enabled) {
    if (!m_services.settings || enabled == soundEnabled())
        return;
    m_services.settings->setSoundEnabled(enabled);
    Q_EMIT soundEnabledChanged();
}

QString SettingsController::userAddresses() const {
    if (!m_services.settings)
        return {};
    return m_services.settings->calendarUserAddresses().join(QStringLiteral(", "));
}

void SettingsController::setUserAddresses(const QString& text) {
    if (!m_services.settings)
        return;
    QStringList addresses;
    // Blank parts and repeats that differ only in case are dropped, and the first spelling wins:
    // "a, A,, b" becomes "a" and "b".
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString address = part.trimmed();
        if (!address.isEmpty() && !addresses.contains(address, Qt::CaseInsensitive))
            addresses.append(address);
    }
    // Compares the cleaned list, so a change in spacing alone writes nothing and sends no signal.
    if (addresses == m_services.settings->calendarUserAddresses())
        return;
    m_services.settings->setCalendarUserAddresses(addresses);
    Q_EMIT userAddressesChanged();
}

// ---- Secrets, as typed ----

void SettingsController::edit(Credential& field, const QString& text,
                              void (SettingsController::*changed)()) {
    // Setting the text a field already has does not mark it as edited, so a binding that echoes
    // the value back causes no write to the keyring.
    if (text == field.text)
        return;
    field.text = text;
    field.edited = true;
    Q_EMIT(this->*changed)();
}

void SettingsController::setUserKey(const QString& key) {
    edit(m_userKey, key, &SettingsController::userKeyChanged);
}

void SettingsController::setAppToken(const QString& token) {
    edit(m_appToken, token, &SettingsController::appTokenChanged);
}

void SettingsController::setServerToken(const QString& token) {
    edit(m_serverToken, token, &SettingsController::serverTokenChanged);
}

QStringList SettingsController::unreadableCredentials() const {
    QStringList accounts;
    for (const Credential* field : {&m_userKey, &m_appToken, &m_serverToken}) {
        if (field->unreadable)
            accounts.append(field->account);
    }
    return accounts;
}

// ---- Derived state ----

bool SettingsController::serverConfigured() const {
    return m_model && m_model->serverConfigured();
}

int SettingsController::serverTone() const {
    // This depends on the wording of the model's status: a connected status that began with
    // another word would show as Caution.
    if (m_model && m_model->cloudStatus().startsWith(QLatin1String("Connected")))
        return Tone::Good;
    return serverConfigured() ? Tone::Caution : Tone::Neutral;
}

QString SettingsController::includedSummary() const {
    if (!m_model)
        return {};
    const QList<CalendarOption>& calendars = m_model->calendars();
    // Counts over the model's calendars, not over m_excluded, which may hold ids the model does
    // not list. With 5 calendars, 2 of them excluded, and one unlisted id, the result is still 3
    // of 5.
    const auto included =
        std::count_if(calendars.begin(), calendars.end(),
                      [&](const CalendarOption& c) { return !m_excluded.contains(c.id); });
    return QStringLiteral("%1 of %2 included")
        .arg(included)
        .arg(MeetingFormat::plural(calendars.size(), QStringLiteral("calendar")));
}

QVariantList SettingsController::accountGroupsForView() const {
    QVariantList groups;
    if (!m_model)
        return groups;
    for (const AccountGroup& group : accountGroups(m_model->calendars())) {
        QVariantList calendars;
        for (const CalendarOption& calendar : group.calendars) {
            calendars.append(
                QVariantMap{{QStringLiteral("id"), calendar.id},
                            {QStringLiteral("name"), calendar.name},
                            {QStringLiteral("account"), calendar.account},
                            {QStringLiteral("included"), !m_excluded.contains(calendar.id)}});
        }
        groups.append(QVariantMap{{QStringLiteral("account"), group.account},
                                  {QStringLiteral("calendars"), calendars}});
    }
    return groups;
}

QUrl SettingsController::registrationURL() {
    return Network::pushoverAppRegistrationURL();
}

// ---- Actions ----

void SettingsController::setNotice(const QString& notice) {
    if (m_model)
        m_model->setNotice(notice);
}

void SettingsController::setCalendarIncluded(const QString& id, bool included) {
    if (!m_services.settings)
        return;
    // Only exclusions are kept, so a calendar that has never been seen before counts as included.
    if (included)
        m_excluded.remove(id);
    else
        m_excluded.insert(id);
    // A QSet has no fixed order; sorting makes the stored list the same for the same choice.
    QStringList ids(m_excluded.begin(), m_excluded.end());
    ids.sort();
    m_services.settings->setExcludedCalendars(ids);
    Q_EMIT calendarsChanged();
    if (m_model)
        m_model->requestRefresh();
}

QCoro::Task<> SettingsController::loadCredentials() {
    QPointer<SettingsController> self(this);
    // These pointers lead into the controller, so after a wait they may be followed only once self
    // has been checked.
    const std::pair<Credential*, void (SettingsController::*)()> fields[] = {
        {&m_userKey, &SettingsController::userKeyChanged},
        {&m_appToken, &SettingsController::appTokenChanged},
        {&m_serverToken, &SettingsController::serverTokenChanged},
    };
    // Neither a field nor a save follows from a keyring the screen does not have.
    if (!m_services.secrets)
        co_return;
    for (const auto& [field, changed] : fields) {
        const SecretAnswer answer = co_await m_services.secrets->read(field->account);
        if (!self)
            co_return;
        field->unreadable = !answer.readable();
        // The field keeps its text and stored value, and the loop goes on: one unreadable secret
        // does not hold back the others.
        if (field->unreadable) {
            Q_EMIT unreadableCredentialsChanged();
            continue;
        }
        // Updated even if the user has typed meanwhile, because save() needs the keyring's value
        // to tell whether the typed one differs.
        field->stored = answer.text;
        // What the user typed while the keyring was being read stays.
        if (!field->edited && field->text != answer.text) {
            field->text = answer.text;
            Q_EMIT(this->*changed)();
        }
    }
}

// Works in two passes: it first collects the changed values without waiting, then writes them one
// by one. Text typed during the writes is therefore left for the next save.
QCoro::Task<bool> SettingsController::save() {
    QPointer<SettingsController> self(this);
    // The model outlives a screen closed during the save: the report goes to it.
    const QPointer<AppModel> model = m_model;
    // Account, name and value are copies, so the report can still name a field after the
    // controller is gone. The field pointer is used only while self is alive.
    struct Change {
        Credential* field;
        QString account;
        QString name;
        QString value;
    };
    QList<Change> changes;
    for (Credential* field : {&m_userKey, &m_appToken, &m_serverToken}) {
        // With "abc" stored, typing " abc " gives the same trimmed value and is skipped. Emptying
        // a readable field differs from "abc", so the empty value is passed on to the keyring.
        const QString value = Secrets::credential(field->text);
        // A field the keyring could not read is written only with what the user typed into it.
        if (!field->edited || (field->unreadable ? value.isEmpty() : value == field->stored))
            continue;
        changes.append({field, field->account, field->name, value});
    }
    QStringList saved;
    QStringList failed;
    for (const Change& change : std::as_const(changes)) {
        // A screen closed meanwhile saves nothing more: the rest is reported as not saved.
        if (!self || !m_services.secrets) {
            // Testing self first matters: m_services belongs to the controller and cannot be read
            // once that is gone.
            failed.append(change.name);
            continue;
        }
        const Result<Done, SecretError> written =
            co_await m_services.secrets->save(change.account, change.value);
        if (!written) {
            failed.append(change.name);
            continue;
        }
        // Recorded before self is checked, because the write succeeded even if the screen has
        // closed.
        saved.append(change.name);
        if (self) {
            change.field->stored = change.value;
            // Compared again because the user may have typed during the write: if "abc" was saved
            // and the field now holds "abcd", it stays edited and the next save picks it up.
            change.field->edited = Secrets::credential(change.field->text) != change.value;
            // Clears the flag and returns its old value, so the signal goes out only if the field
            // was marked unreadable.
            if (std::exchange(change.field->unreadable, false))
                Q_EMIT unreadableCredentialsChanged();
        }
    }
    // With nothing to write both lists stay empty, so the user sees this text and the result is
    // true.
    QString report = kSaved;
    if (!failed.isEmpty())
        report = saved.isEmpty() ? kSaveFailed
                                 : kPartlySaved.arg(saved.join(QStringLiteral(", ")),
                                                    failed.join(QStringLiteral(", ")));
    if (model)
        model->setNotice(report);
    co_return failed.isEmpty();
}

void SettingsController::saveCredentials() {
    // The returned task is dropped; the coroutine runs on by itself and reports through the
    // notice.
    save();
}

QCoro::Task<> SettingsController::saveThenTest() {
    QPointer<SettingsController> self(this);
    // A partial save counts as false, so no test goes out and the notice about the failed fields
    // stays visible.
    const bool saved = co_await save();
    if (saved && self)
        co_await testSend();
}

void SettingsController::sendTest() {
    saveThenTest();
}

QCoro::Task<> SettingsController::connectAfterSaving() {
    QPointer<SettingsController> self(this);
    // The result is ignored, unlike in saveThenTest: the hand-over takes its keys from the fields,
    // not from the keyring.
    co_await save();
    if (self)
        co_await connectStep();
}

void SettingsController::saveAndConnect() {
    connectAfterSaving();
}

void SettingsController::connectFantasticalFolder() {
    // A missing chooser, or a choice that grants nothing, ends the condition early and no refresh
    // is requested.
    if (m_services.folderChooser &&
        FantasticalAccess::chooseFolder(*m_services.folderChooser, *m_services.settings))
        refreshCalendars();
}

void SettingsController::refreshCalendars() {
    if (m_model)
        m_model->requestRefresh();
}

void SettingsController::openRegistrationPage() {
    if (m_services.openURL)
        m_services.openURL(registrationURL());
}

QCoro::Task<> SettingsController::testSend() {
    // Returns the task without being a coroutine itself, so nothing in it refers to the
    // controller. Whether to go through the server is settled now, not when the request runs.
    return sendTestMessage(m_model, m_services.network, serverConfigured());
}

QCoro::Task<> SettingsController::connectStep() {
    // The trimmed keys are copied out of the fields at this moment; later typing does not change
    // what is handed over.
    return handCredentialsToServer(m_model, m_services.network, Secrets::credential(m_userKey.text),
                                   Secrets::credential(m_appToken.text));
}

QCoro::Task<> SettingsController::removeSharedSchedule() {
    return clearSharedSchedule(m_model, m_services.network);
}
