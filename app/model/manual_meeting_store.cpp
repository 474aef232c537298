#include "app/model/manual_meeting_store.h"

#include "core/credentials.h"
#include "core/stored_schedule.h"

#include <QJsonDocument>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

using namespace std::chrono_literals;

// How soon a keyring that could not be read is asked again.
constexpr auto kReadRetry = 5s;
// How soon a save the keyring refused is tried again.
constexpr auto kSaveRetry = 10s;

} // namespace

ManualMeetingStore::ManualMeetingStore(SecretStore* secrets, Settings* settings, QObject* parent)
    : QObject(parent), m_secrets(secrets), m_settings(settings) {
    m_readRetry.setSingleShot(true);
    m_readRetry.setInterval(kReadRetry);
    connect(&m_readRetry, &QTimer::timeout, this, &ManualMeetingStore::load);
    m_saveRetry.setSingleShot(true);
    m_saveRetry.setInterval(kSaveRetry);
    connect(&m_saveRetry, &QTimer::timeout, this, [this] {
        if (m_unsaved)
            write();
    });
}

void ManualMeetingStore::setMeetings(QList<Meeting> meetings) {
    m_meetings = std::move(meetings);
}

void ManualMeetingStore::load() {
    read();
}

void ManualMeetingStore::save() {
    if (m_loaded) {
        write();
    } else if (!m_meetings.isEmpty()) {
        // Kept in memory until the stored list is read; then merged into it and saved.
        m_unsaved = true;
    }
}

QCoro::Task<> ManualMeetingStore::read() {
    QPointer<ManualMeetingStore> self(this);
    const SecretAnswer stored = co_await m_secrets->read(KeyringAccount::manualMeetings);
    if (!self)
        co_return;
    if (!stored.readable()) {
        if (!std::exchange(m_unreadable, true))
            Q_EMIT unreadableChanged();
        m_readRetry.start();
        co_return;
    }
    const bool waited = std::exchange(m_unreadable, false);
    std::optional<QList<Meeting>> manual = StoredSchedule::manualMeetings(stored.text.toUtf8());
    if (!manual) {
        // Older versions kept the list in the settings; it is removed once the secret store
        // holds it.
        if (std::optional<QByteArray> legacy = m_settings->manualMeetings())
            manual = StoredSchedule::manualMeetings(*legacy);
    }
    QList<Meeting> loadedList = manual.value_or(QList<Meeting>{});
    // Meetings added or changed while the keyring was being read replace or follow the stored
    // ones.
    for (const Meeting& meeting : std::as_const(m_meetings)) {
        const auto kept = std::find_if(loadedList.begin(), loadedList.end(),
                                       [&](const Meeting& old) { return old.id == meeting.id; });
        if (kept != loadedList.end())
            *kept = meeting;
        else
            loadedList.append(meeting);
    }
    m_loaded = true;
    if (waited)
        Q_EMIT unreadableChanged();
    const bool changed = loadedList != m_meetings;
    if (changed)
        setMeetings(std::move(loadedList));
    Q_EMIT loaded(waited, changed);
}

QCoro::Task<> ManualMeetingStore::write() {
    QPointer<ManualMeetingStore> self(this);
    m_unsaved = true;
    m_saveRetry.stop();
    const int started = ++m_savesStarted;
    const Result<Done, SecretError> written = co_await m_secrets->save(
        KeyringAccount::manualMeetings,
        QString::fromUtf8(
            QJsonDocument(Meeting::toJsonArray(m_meetings)).toJson(QJsonDocument::Compact)));
    if (!self)
        co_return;
    // Saves finish in order: only the latest one tells whether the keyring holds the list shown.
    if (started != m_savesStarted)
        co_return;
    if (written) {
        m_unsaved = false;
        m_saveFailing = false;
        m_settings->removeManualMeetings();
        Q_EMIT saved();
        co_return;
    }
    m_saveRetry.start();
    if (!std::exchange(m_saveFailing, true))
        Q_EMIT saveFailed();
}
