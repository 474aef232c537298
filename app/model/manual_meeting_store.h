#pragma once

#include "app/model/secret_store.h"
#include "app/platform/settings.h"
#include "core/meeting.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QTimer>

// The meetings added by hand and their place in the keyring. The keyring may take its time (a
// prompt, a stuck service) or refuse: a list that cannot be read is asked for again until it
// answers, and nothing is written before the stored list is known, so nothing stored is lost to
// a locked keyring; meetings added meanwhile are kept and merged in. A save the keyring refused is
// tried again on a timer of the store's own. `secrets` and `settings` must outlive the store; a
// store that is never loaded or saved (a preview's) may have neither.
class ManualMeetingStore : public QObject {
    Q_OBJECT
public:
    ManualMeetingStore(SecretStore* secrets, Settings* settings, QObject* parent = nullptr);

    [[nodiscard]] const QList<Meeting>& meetings() const { return m_meetings; }
    // Replaces the list shown; written by the next save().
    void setMeetings(QList<Meeting> meetings);

    // Reads the stored list and takes it in beside the meetings added meanwhile; asks again every
    // five seconds while the keyring cannot be read.
    void load();
    // Writes the list once the stored one is known; until then, remembers that it must.
    void save();

    // The stored list could not be read at the last try.
    [[nodiscard]] bool unreadable() const { return m_unreadable; }
    // Meetings wait to be written: the stored list is not known yet, or the last save failed.
    [[nodiscard]] bool unsaved() const { return m_unsaved; }

Q_SIGNALS:
    void unreadableChanged();
    // The stored list was read; `waited` when the keyring had failed to answer before, `changed`
    // when the list shown changed with it.
    void loaded(bool waited, bool changed);
    void saved();
    // The first of a run of failed saves (the user may have dismissed the notice since).
    void saveFailed();

private:
    QCoro::Task<> read();
    QCoro::Task<> write();

    SecretStore* m_secrets;
    Settings* m_settings;
    QList<Meeting> m_meetings;
    // Until the stored list is read, `m_meetings` holds only meetings added meanwhile, and
    // nothing is written.
    bool m_loaded = false;
    bool m_unreadable = false;
    bool m_unsaved = false;
    int m_savesStarted = 0;
    bool m_saveFailing = false;
    QTimer m_readRetry;
    QTimer m_saveRetry;
};
