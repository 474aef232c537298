#pragma once

#include "core/meeting.h"
#include "server/store/database.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Everything the server keeps, in one SQLite file: the computers' tokens (as hashes) and the
// account each belongs to, each token's latest snapshot, the accounts' acknowledgments, Pushover
// credentials, direct sources and delivery status, and the reminders already sent. Each change is
// one transaction that is on disk when the call returns, so what a request was answered for
// survives a kill at any moment.
class ServerStore {
public:
    // The database in `folder` (created with the folder when missing), or why it cannot be used.
    [[nodiscard]] static std::unique_ptr<ServerStore> open(const QString& folder, QString* problem);

    // ---- Tokens ----
    struct TokenEntry {
        QString name;
        QString account;
        double created = 0;
    };
    // A new token for `name`, or empty when the name is taken or the write failed.
    [[nodiscard]] std::optional<QString> createToken(const QString& name, const QString& account,
                                                     double now);
    [[nodiscard]] QList<TokenEntry> tokens();
    // Removes the token and its computer's snapshot; false when no such token.
    [[nodiscard]] bool revokeToken(const QString& name);
    // The token's entry when `token` is one of them.
    [[nodiscard]] std::optional<TokenEntry> authenticate(const QString& token);

    // ---- Schedules ----
    // Replaces the meetings this token's computer shares.
    [[nodiscard]] bool saveSnapshot(const TokenEntry& client, const QList<Meeting>& events,
                                    double now);
    // The account's meetings: its computers' snapshots and its sources' meetings, each id once.
    [[nodiscard]] QList<Meeting> schedule(const QString& account);
    // When the account's newest snapshot arrived; absent before the first.
    [[nodiscard]] std::optional<double> newestSnapshot(const QString& account);
    // Every account with a token or a source.
    [[nodiscard]] QStringList accounts();
    // Whether another process (a command) wrote the database since the last call.
    [[nodiscard]] bool changedElsewhere();

    // ---- Acknowledgments ----
    // Records an acknowledgment; `ends` is the meeting's end when known, which keeps it listed
    // until a day after that.
    [[nodiscard]] bool acknowledge(const QString& account, const QString& id, double ends);
    [[nodiscard]] QStringList acknowledged(const QString& account, double now);
    [[nodiscard]] bool isAcknowledged(const QString& account, const QString& id);

    // ---- Pushover ----
    struct PushoverCredentials {
        QString user;
        QString token;
    };
    [[nodiscard]] bool savePushover(const QString& account, const PushoverCredentials& credentials);
    [[nodiscard]] std::optional<PushoverCredentials> pushover(const QString& account);
    // "ok", or the last failure until a send succeeds.
    [[nodiscard]] bool setDelivery(const QString& account, const QString& status);
    [[nodiscard]] QString delivery(const QString& account);

    // ---- Direct sources ----
    struct SourceEntry {
        QString name;
        QString account;
        QString status;
    };
    [[nodiscard]] bool addSource(const QString& name, const QString& account,
                                 const QString& address);
    [[nodiscard]] QList<SourceEntry> sources();
    [[nodiscard]] bool removeSource(const QString& name);
    // The feed address, for the one component that fetches it.
    [[nodiscard]] std::optional<QString> sourceAddress(const QString& name);
    [[nodiscard]] bool saveSourceRead(const QString& name, const QString& status,
                                      const std::optional<QList<Meeting>>& events);

    // ---- Reminders ----
    enum class ReminderState { sending, sent, retry, refused, finished };
    struct Reminder {
        QString account;
        QString id;
        int stage = 0;
        ReminderState state = ReminderState::sending;
        QString receipt;
        double next = 0;
    };
    // Takes a reminder for sending: true when it was never taken, or waits for a retry that is
    // due at `now`. Written before anything is sent, so a reminder never goes out twice.
    [[nodiscard]] bool claimReminder(const QString& account, const QString& id, int stage,
                                     double now);
    [[nodiscard]] std::optional<ReminderState> reminderState(const QString& account,
                                                             const QString& id, int stage);
    [[nodiscard]] bool updateReminder(const Reminder& reminder);
    // Sent reminders with a receipt still to be watched.
    [[nodiscard]] QList<Reminder> watchedReceipts();
    // Ends every reminder of a meeting (acknowledged anywhere).
    [[nodiscard]] bool finishReminders(const QString& account, const QString& id);

private:
    explicit ServerStore(std::unique_ptr<Database> database) : m_database(std::move(database)) {}

    std::unique_ptr<Database> m_database;
    qint64 m_dataVersion = -1;
};
