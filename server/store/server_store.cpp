/*
 * Turns the server's reads and writes into SQL on one SQLite file, with bound values going in and
 * plain structs, lists and optionals coming out. open() comes first and prepares the tables; after
 * that the methods share one connection and hold nothing in memory but the last data version seen.
 * authenticate() turns a presented token into the entry that saveSnapshot() files meetings under,
 * and schedule() merges those with what saveSourceRead() stored. A reminder starts with
 * claimReminder(), moves on through updateReminder() and can be closed by finishReminders().
 */
#include "server/store/server_store.h"

#include "core/meeting_selection.h"
#include "server/store/access_token.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

// An acknowledgment stays listed until a day after its meeting ended.
constexpr double acknowledgmentKept = 86'400;

// Runs at each open and creates what is missing. IF NOT EXISTS leaves an existing table as it is,
// so a column added here does not reach a database made earlier. The primary key on
// snapshots.token is what makes a new snapshot replace the last one. reminders.state holds a
// ReminderState as its number (sending 0, sent 1, retry 2, refused 3, finished 4), so reordering
// the enumerators would change the meaning of stored rows.
constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS tokens(
  name TEXT PRIMARY KEY, account TEXT NOT NULL, hash BLOB NOT NULL UNIQUE, created REAL NOT NULL);
CREATE TABLE IF NOT EXISTS snapshots(
  token TEXT PRIMARY KEY REFERENCES tokens(name) ON DELETE CASCADE, account TEXT NOT NULL,
  events TEXT NOT NULL, received REAL NOT NULL);
CREATE TABLE IF NOT EXISTS acknowledged(
  account TEXT NOT NULL, id TEXT NOT NULL, ends REAL NOT NULL, PRIMARY KEY(account, id));
CREATE TABLE IF NOT EXISTS pushover(
  account TEXT PRIMARY KEY, user TEXT NOT NULL, token TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS delivery(account TEXT PRIMARY KEY, status TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sources(
  name TEXT PRIMARY KEY, account TEXT NOT NULL, address TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'not read yet', events TEXT NOT NULL DEFAULT '[]');
CREATE INDEX IF NOT EXISTS snapshots_by_account ON snapshots(account);
CREATE INDEX IF NOT EXISTS sources_by_account ON sources(account);
CREATE TABLE IF NOT EXISTS reminders(
  account TEXT NOT NULL, id TEXT NOT NULL, stage INTEGER NOT NULL, state INTEGER NOT NULL,
  receipt TEXT NOT NULL DEFAULT '', next REAL NOT NULL DEFAULT 0,
  PRIMARY KEY(account, id, stage));
)sql";

// The events columns of snapshots and sources both hold this form, so decodeMeetings() can read
// either.
QString encodeMeetings(const QList<Meeting>& meetings) {
    return QString::fromUtf8(
        QJsonDocument(Meeting::toJsonArray(meetings)).toJson(QJsonDocument::Compact));
}

// Text that is not JSON gives a null document, whose array() is empty, and a list that Meeting
// refuses becomes an empty one. A damaged row therefore adds no meetings to schedule() but does
// not stop the other rows from being read.
QList<Meeting> decodeMeetings(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return Meeting::listFromJson(document.array()).value_or(QList<Meeting>{});
}

} // namespace

// Each failure returns null and puts its reason in `problem`, which must point to a string.
std::unique_ptr<ServerStore> ServerStore::open(const QString& folder, QString* problem) {
    // mkpath() also succeeds when the folder is already there, so a restart passes this step.
    if (!QDir().mkpath(folder)) {
        *problem = QStringLiteral("cannot create the data folder %1").arg(folder);
        return nullptr;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("hourward-server.sqlite"));
    QString opening;
    std::unique_ptr<Database> database = Database::open(path, &opening);
    if (!database) {
        *problem = QStringLiteral("cannot open %1: %2").arg(path, opening);
        return nullptr;
    }
    // Creating the tables here means a file that opens but cannot take the schema is reported now,
    // not at the first request.
    if (!database->execute(schema)) {
        *problem = QStringLiteral("cannot write to %1: %2").arg(path, database->lastError());
        return nullptr;
    }
    // The database holds credentials: readable by the service alone.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<ServerStore>(new ServerStore(std::move(database)));
}

// The plain token exists only in the returned value: the table gets its hash, so a lost token
// cannot be read back and has to be replaced by a new one.
std::optional<QString> ServerStore::createToken(const QString& name, const QString& account,
                                                double now) {
    const QString token = AccessToken::generate();
    Database::Statement insert(*m_database,
                               "INSERT OR IGNORE INTO tokens(name, account, hash, created) "
                               "VALUES(?, ?, ?, ?)",
                               {name, account, AccessToken::hash(token), now});
    // OR IGNORE makes a taken name succeed with no row written, so run() alone cannot tell the two
    // apart; the change count is 1 for a new row and 0 for an ignored one.
    if (!insert.run() || m_database->changes() != 1)
        return std::nullopt;
    return token;
}

QList<ServerStore::TokenEntry> ServerStore::tokens() {
    QList<TokenEntry> entries;
    Database::Statement select(*m_database,
                               "SELECT name, account, created FROM tokens ORDER BY name", {});
    while (select.next())
        entries.append({select.text(0), select.text(1), select.number(2)});
    return entries;
}

// The computer's snapshot goes through ON DELETE CASCADE, which SQLite follows only on connections
// that enforce foreign keys. Its change count leaves out cascaded rows, so one removed token still
// counts as 1.
bool ServerStore::revokeToken(const QString& name) {
    Database::Statement remove(*m_database, "DELETE FROM tokens WHERE name = ?", {name});
    return remove.run() && m_database->changes() == 1;
}

std::optional<ServerStore::TokenEntry> ServerStore::authenticate(const QString& token) {
    const QByteArray presented = AccessToken::hash(token);
    // Looked up by hash, so the lookup's timing tells nothing about the token itself; the final
    // comparison runs in constant time all the same.
    Database::Statement select(
        *m_database, "SELECT name, account, created, hash FROM tokens WHERE hash = ?", {presented});
    // next() has to come first, as the columns can be read only once a row is there. An unknown
    // token and a failed read both end up as no entry.
    if (!select.next() || !AccessToken::equalInConstantTime(select.blob(3), presented))
        return std::nullopt;
    return TokenEntry{select.text(0), select.text(1), select.number(2)};
}

// The token's name is the conflict key, so the whole list is replaced, not merged. An empty list
// is stored too: it clears this computer's meetings and still moves `received`, which
// newestSnapshot() reports.
bool ServerStore::saveSnapshot(const TokenEntry& client, const QList<Meeting>& events, double now) {
    Database::Statement upsert(*m_database,
                               "INSERT INTO snapshots(token, account, events, received) "
                               "VALUES(?, ?, ?, ?) ON CONFLICT(token) DO UPDATE SET "
                               "account = excluded.account, events = excluded.events, "
                               "received = excluded.received",
                               {client.name, client.account, encodeMeetings(events), now});
    return upsert.run();
}

// Snapshots are read newest first and sources after them, and that order decides which copy of a
// meeting survives below.
QList<Meeting> ServerStore::schedule(const QString& account) {
    QList<Meeting> all;
    Database::Statement snapshots(
        *m_database, "SELECT events FROM snapshots WHERE account = ? ORDER BY received DESC",
        {account});
    while (snapshots.next())
        all += decodeMeetings(snapshots.text(0));
    Database::Statement sources(
        *m_database, "SELECT events FROM sources WHERE account = ? ORDER BY name", {account});
    while (sources.next())
        all += decodeMeetings(sources.text(0));
    // The newest snapshot's copy of a meeting wins over older ones and over the sources'.
    QSet<QString> seen;
    QList<Meeting> unique;
    // The first copy of an id is kept. With a snapshot received at 200 holding a and one received
    // at 100 holding a and b, the result is a from 200 and b from 100. Changing the ORDER BY above
    // would let stale copies win.
    for (Meeting& meeting : all) {
        if (!seen.contains(meeting.id)) {
            seen.insert(meeting.id);
            unique.append(std::move(meeting));
        }
    }
    return MeetingSelection::deduplicated(std::move(unique));
}

std::optional<double> ServerStore::newestSnapshot(const QString& account) {
    Database::Statement select(*m_database, "SELECT MAX(received) FROM snapshots WHERE account = ?",
                               {account});
    // MAX() without GROUP BY gives one row even when nothing matches, with NULL in it. The
    // isNull() test is thus what detects an account without snapshots; next() alone would let the
    // NULL through as a time.
    if (!select.next() || select.isNull(0))
        return std::nullopt;
    return select.number(0);
}

QStringList ServerStore::accounts() {
    QStringList found;
    // UNION drops duplicates, so an account with two tokens and a source is listed once. One that
    // has only Pushover credentials or acknowledgments is not listed.
    Database::Statement select(
        *m_database,
        "SELECT account FROM tokens UNION SELECT account FROM sources ORDER BY account", {});
    while (select.next())
        found.append(select.text(0));
    return found;
}

// Asking uses up the answer: with 5 remembered and 6 read it returns true and remembers 6, and the
// next call returns false. Two independent callers would hide changes from each other.
bool ServerStore::changedElsewhere() {
    // SQLite counts the commits of other connections; this connection's own leave it alone.
    Database::Statement version(*m_database, "PRAGMA data_version", {});
    // A failed read counts as a change, so the caller looks again rather than missing one. The
    // remembered version stays, and the next successful read is compared with it.
    if (!version.next())
        return true;
    // m_dataVersion starts at -1, so the first successful call reports a change.
    const qint64 now = version.integer(0);
    const bool changed = now != m_dataVersion;
    m_dataVersion = now;
    return changed;
}

// A repeated acknowledgment can move the end later but never earlier: with 1000 stored, a repeat
// with 0 leaves 1000, and one with 2000 stores 2000. In the SQL, plain `ends` is the stored value
// and `excluded.ends` the new one.
bool ServerStore::acknowledge(const QString& account, const QString& id, double ends) {
    Database::Statement upsert(
        *m_database,
        "INSERT INTO acknowledged(account, id, ends) VALUES(?, ?, ?) "
        "ON CONFLICT(account, id) DO UPDATE SET ends = MAX(ends, excluded.ends)",
        {account, id, ends});
    return upsert.run();
}

// The limit is inclusive: a meeting that ended at 1000 is listed at 87,400 and gone at 87,401. The
// row stays in the table; it only drops out of this list.
QStringList ServerStore::acknowledged(const QString& account, double now) {
    QStringList ids;
    Database::Statement select(
        *m_database, "SELECT id FROM acknowledged WHERE account = ? AND ends >= ? ORDER BY id",
        {account, now - acknowledgmentKept});
    while (select.next())
        ids.append(select.text(0));
    return ids;
}

// Takes no account of the meeting's end, so it stays true after acknowledged() has stopped listing
// the id.
bool ServerStore::isAcknowledged(const QString& account, const QString& id) {
    Database::Statement select(
        *m_database, "SELECT 1 FROM acknowledged WHERE account = ? AND id = ?", {account, id});
    return select.next();
}

bool ServerStore::savePushover(const QString& account, const PushoverCredentials& credentials) {
    // Declared before the statements, so they are destroyed before its destructor rolls back an
    // unfinished change.
    Database::Transaction transaction(*m_database);
    Database::Statement upsert(*m_database,
                               "INSERT INTO pushover(account, user, token) VALUES(?, ?, ?) "
                               "ON CONFLICT(account) DO UPDATE SET user = excluded.user, "
                               "token = excluded.token",
                               {account, credentials.user, credentials.token});
    // New credentials deserve a fresh start: an old failure said nothing about them.
    Database::Statement clear(*m_database, "DELETE FROM delivery WHERE account = ?", {account});
    // The chain stops at the first failure and so never reaches commit(), which leaves the old
    // credentials and the old delivery status both in place.
    return transaction.begun() && upsert.run() && clear.run() && transaction.commit();
}

std::optional<ServerStore::PushoverCredentials> ServerStore::pushover(const QString& account) {
    Database::Statement select(*m_database, "SELECT user, token FROM pushover WHERE account = ?",
                               {account});
    if (!select.next())
        return std::nullopt;
    return PushoverCredentials{select.text(0), select.text(1)};
}

bool ServerStore::setDelivery(const QString& account, const QString& status) {
    Database::Statement upsert(*m_database,
                               "INSERT INTO delivery(account, status) VALUES(?, ?) "
                               "ON CONFLICT(account) DO UPDATE SET status = excluded.status",
                               {account, status});
    return upsert.run();
}

// No row means no failure is recorded, which is also the state savePushover() returns an account
// to.
QString ServerStore::delivery(const QString& account) {
    Database::Statement select(*m_database, "SELECT status FROM delivery WHERE account = ?",
                               {account});
    return select.next() ? select.text(0) : QStringLiteral("ok");
}

// Status and events come from the column defaults, so a source that has not been read shows 'not
// read yet' and adds no meetings to schedule(). A taken name gives false and keeps the existing
// source.
bool ServerStore::addSource(const QString& name, const QString& account, const QString& address) {
    Database::Statement insert(*m_database,
                               "INSERT OR IGNORE INTO sources(name, account, address) "
                               "VALUES(?, ?, ?)",
                               {name, account, address});
    return insert.run() && m_database->changes() == 1;
}

// The address is left out on purpose of this listing; sourceAddress() is the way to get it.
QList<ServerStore::SourceEntry> ServerStore::sources() {
    QList<SourceEntry> entries;
    Database::Statement select(*m_database,
                               "SELECT name, account, status FROM sources ORDER BY name", {});
    while (select.next())
        entries.append({select.text(0), select.text(1), select.text(2)});
    return entries;
}

bool ServerStore::removeSource(const QString& name) {
    Database::Statement remove(*m_database, "DELETE FROM sources WHERE name = ?", {name});
    return remove.run() && m_database->changes() == 1;
}

std::optional<QString> ServerStore::sourceAddress(const QString& name) {
    Database::Statement select(*m_database, "SELECT address FROM sources WHERE name = ?", {name});
    if (!select.next())
        return std::nullopt;
    return select.text(0);
}

bool ServerStore::saveSourceRead(const QString& name, const QString& status,
                                 const std::optional<QList<Meeting>>& events) {
    // No list means the read gave nothing to store: the status changes and the meetings of the
    // last good read stay in schedule(). A list that is present but empty takes the other branch
    // and clears them.
    if (!events) {
        Database::Statement update(*m_database, "UPDATE sources SET status = ? WHERE name = ?",
                                   {status, name});
        return update.run();
    }
    Database::Statement update(*m_database,
                               "UPDATE sources SET status = ?, events = ? WHERE name = ?",
                               {status, encodeMeetings(*events), name});
    return update.run();
}

// Insert and retry share one immediate transaction, so of two processes claiming the same stage
// only one gets true. A claimed row stays in `sending` until updateReminder() changes it, and
// neither statement here matches that state, so a process that dies between claim and send loses
// the reminder rather than repeating it.
bool ServerStore::claimReminder(const QString& account, const QString& id, int stage, double now) {
    Database::Transaction transaction(*m_database);
    if (!transaction.begun())
        return false;
    Database::Statement insert(*m_database,
                               "INSERT OR IGNORE INTO reminders(account, id, stage, state) "
                               "VALUES(?, ?, ?, ?)",
                               {account, id, stage, int(ReminderState::sending)});
    if (!insert.run())
        return false;
    // One changed row means this stage was never claimed before; 0 means a row exists, and only a
    // due retry may still take it.
    bool claimed = m_database->changes() == 1;
    if (!claimed) {
        // Checking the state and changing it in one statement makes a retry claimable once. With
        // `next` at 500, a claim at 499 fails, one at 500 succeeds, and a second at 500 finds
        // `sending` and fails.
        Database::Statement retry(
            *m_database,
            "UPDATE reminders SET state = ? WHERE account = ? AND id = ? "
            "AND stage = ? AND state = ? AND next <= ?",
            {int(ReminderState::sending), account, id, stage, int(ReminderState::retry), now});
        if (!retry.run())
            return false;
        claimed = m_database->changes() == 1;
    }
    // commit() runs even when nothing was claimed, and a claim is reported only once it is
    // committed.
    return transaction.commit() && claimed;
}

std::optional<ServerStore::ReminderState> ServerStore::reminderState(const QString& account,
                                                                     const QString& id, int stage) {
    Database::Statement select(
        *m_database, "SELECT state FROM reminders WHERE account = ? AND id = ? AND stage = ?",
        {account, id, stage});
    if (!select.next())
        return std::nullopt;
    return static_cast<ReminderState>(select.integer(0));
}

// State, receipt and next are all overwritten, so the caller must fill in the whole Reminder, not
// just what changed. It does not check the previous state, and a reminder that was never claimed
// has no row to update, which still counts as success.
bool ServerStore::updateReminder(const Reminder& reminder) {
    Database::Statement update(*m_database,
                               "UPDATE reminders SET state = ?, receipt = ?, next = ? "
                               "WHERE account = ? AND id = ? AND stage = ?",
                               {int(reminder.state), reminder.receipt, reminder.next,
                                reminder.account, reminder.id, reminder.stage});
    return update.run();
}

// Covers all accounts. Each entry's state is filled in as `sent` without reading it, because the
// WHERE clause admits no other.
QList<ServerStore::Reminder> ServerStore::watchedReceipts() {
    QList<Reminder> found;
    Database::Statement select(*m_database,
                               "SELECT account, id, stage, receipt, next FROM reminders "
                               "WHERE state = ? AND receipt != ''",
                               {int(ReminderState::sent)});
    while (select.next())
        found.append({select.text(0), select.text(1), int(select.integer(2)), ReminderState::sent,
                      select.text(3), select.number(4)});
    return found;
}

// `finished` takes a reminder out of both watchedReceipts() and the retry in claimReminder(). A
// row in `sending` is left to whoever claimed it, whose updateReminder() would overwrite the state
// anyway, and `refused` is kept as it is.
bool ServerStore::finishReminders(const QString& account, const QString& id) {
    Database::Statement update(*m_database,
                               "UPDATE reminders SET state = ? WHERE account = ? AND id = ? "
                               "AND state IN (?, ?)",
                               {int(ReminderState::finished), account, id, int(ReminderState::sent),
                                int(ReminderState::retry)});
    return update.run();
}
