#pragma once

#include "app/model/app_services.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// ---- Stand-ins for what cannot run here ----

// The local calendar store, as lists set by the test.
class FakeCalendar final : public CalendarReader {
public:
    bool access = false;
    bool grantOnRequest = true;
    // The request itself fails (before granting anything).
    bool failRequest = false;
    QList<CalendarOption> calendarList;
    QList<Meeting> eventList;
    // How often the copies of remote calendars were asked to be fetched anew.
    int refetches = 0;
    QStringList placeList;

    bool hasFullAccess() const override { return access; }
    Result<bool, CalendarAccessError> requestAccess() override {
        if (failRequest)
            return CalendarAccessError::requestFailed;
        access = grantOnRequest;
        return access;
    }
    QList<CalendarOption> calendars() const override {
        return access ? calendarList : QList<CalendarOption>{};
    }
    QList<Meeting> events(double) const override { return access ? eventList : QList<Meeting>{}; }
    QStringList places() const override { return placeList; }
    QCoro::Task<Result<QString, CalendarWriteError>> createEvent(const NewCalendarEvent&) override {
        co_return CalendarWriteError::noWritableCalendar;
    }
    void refetch() override { ++refetches; }
};

// Fantastical's reader, answering with the snapshot or failure the test set. While `held`, a read
// waits until `release()`.
class FakeFantastical final : public QObject, public FantasticalSource {
    Q_OBJECT
public:
    std::optional<FantasticalSnapshot> snapshot;
    FantasticalReadFailure failure = FantasticalReadError::helperFailed;
    QStringList lastExcluded;
    int reads = 0;
    bool held = false;

    QCoro::Task<FantasticalReader::ReadResult> read(QStringList excluded) override;
    void release();

Q_SIGNALS:
    void released();
    void readStarted();
};

// The keyring, in memory; shared with the network clients so both read the same credentials.
struct SecretValues {
    QHash<QString, QString> values;
    bool refuseWrites = false;
    // Writes asked for, taken or refused.
    int writes = 0;
    // Times the keyring was seen opened after it was locked.
    quint64 openings = 0;
    // While set, asynchronous reads wait (a keyring prompting for its password).
    bool holdReads = false;
    // While set, reads fail (a locked or absent keyring).
    bool unreadable = false;
};

class FakeSecrets final : public SecretStore {
public:
    explicit FakeSecrets(std::shared_ptr<SecretValues> values) : m_values(std::move(values)) {}
    QString get(const QString& account) const override { return m_values->values.value(account); }
    Result<Done, SecretError> set(const QString& account, const QString& value) override;
    bool waitsForKeyring() const override { return m_values->unreadable; }
    quint64 keyringOpenings() const override { return m_values->openings; }
    QCoro::Task<SecretAnswer> read(QString account) override;

private:
    std::shared_ptr<SecretValues> m_values;
};

// What the alert panels were asked to do; the test presses the alert's buttons through it.
struct PanelLog {
    int opens = 0;
    int closes = 0;
    std::optional<Meeting> open;
    std::function<void()> acknowledge;
    SnoozeAction snooze;
    // While set, no panel can be put on screen (as with no display at all).
    bool refuse = false;
};

class FakePanels final : public AlertPanels {
public:
    explicit FakePanels(std::shared_ptr<PanelLog> log) : m_log(std::move(log)) {}
    bool open(const Meeting& meeting, std::function<void()> acknowledge,
              SnoozeAction snooze) override;
    void closeAll() override;

private:
    std::shared_ptr<PanelLog> m_log;
};

class FakeSound final : public AlertSound {
public:
    explicit FakeSound(std::shared_ptr<int> plays) : m_plays(std::move(plays)) {}
    void play() override { ++*m_plays; }

private:
    std::shared_ptr<int> m_plays;
};

class FakeLoginItem final : public LoginItem {
public:
    bool installed = false;
    bool accepts = true;
    int registrations = 0;
    bool agentInstalled() const override { return installed; }
    bool registered = false;
    bool registerAtLogin() override {
        ++registrations;
        registered = registered || accepts;
        return accepts;
    }
    bool startsAtLogin() const override { return installed || registered; }
    bool unregisterAtLogin() override {
        registered = false;
        installed = false;
        return accepts;
    }
};
