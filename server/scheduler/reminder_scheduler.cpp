/*
 * Sends each account's due reminders and follows their receipts, driven by a timer tick. A tick
 * checks the accounts whose next time has come; checkAccount claims a due stage in the store and
 * starts send, which records the outcome there for later checks. Network calls run in coroutines
 * that are started and not awaited, so ticks go on meanwhile, and each tests a QPointer after
 * waiting because the scheduler may be gone. m_nextCheck limits the work: a missing entry means
 * look now, infinity means nothing is foreseen.
 */
#include "server/scheduler/reminder_scheduler.h"

#include "core/phone_cadence.h"
#include "server/journal.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// A stage whose time passed unsent is still sent before the start, unless the next stage is due
// within this many seconds.
constexpr double catchUpHorizon = 180;
// A scheduler that has not looked for this long does not count as running.
constexpr double healthyWithin = 60;
// While a stage is due but was not taken (sent already, or waiting for its retry), the account is
// looked at again this soon.
constexpr double dueRecheck = 5;

PhoneService::Credentials credentialsOf(const ServerStore::PushoverCredentials& stored) {
    return {stored.user, stored.token};
}

} // namespace

ReminderScheduler::ReminderScheduler(ServerStore& store, const Clock& clock, PhoneService& phone,
                                     QObject* parent)
    : QObject(parent), m_store(store), m_clock(clock), m_phone(phone) {
    m_timer.setInterval(tickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &ReminderScheduler::tick);
}

void ReminderScheduler::start() {
    m_running = true;
    m_timer.start();
    tick();
}

void ReminderScheduler::tick() {
    const double now = m_clock.now();
    m_lastCheck = now;
    // Tokens and sources change from the command line, in another process: then every account is
    // looked at again. Nothing else makes a quiet account worth a look before its next stage.
    if (m_store.changedElsewhere() || m_accounts.isEmpty()) {
        m_accounts = m_store.accounts();
        m_nextCheck.clear();
    }
    for (const QString& account : m_accounts) {
        const auto next = m_nextCheck.constFind(account);
        if (next == m_nextCheck.constEnd() || *next <= now)
            checkAccount(account, now);
    }
    // A poll can last longer than the gap between ticks, so m_polling keeps two from running
    // together.
    if (!m_polling && PhoneCadence::receiptsDue(m_lastReceiptPoll, now)) {
        m_lastReceiptPoll = now;
        pollReceipts();
    }
}

void ReminderScheduler::checkAccount(const QString& account, double now) {
    double next = std::numeric_limits<double>::infinity();
    const std::optional<ServerStore::PushoverCredentials> credentials = m_store.pushover(account);
    if (!credentials) {
        // Infinity does not come due, so an account without credentials is passed over until its
        // entry is removed or the table is cleared.
        m_nextCheck.insert(account, next);
        return;
    }
    const PhoneCadence::PushStages& stages = PhoneCadence::serverStages;
    const QStringList acknowledgedList = m_store.acknowledged(account, now);
    const QSet<QString> acknowledged(acknowledgedList.begin(), acknowledgedList.end());
    for (const Meeting& meeting : m_store.schedule(account)) {
        // The server reminds only before the start: a meeting under way is on the screen.
        if (!(now < meeting.start))
            continue;
        const bool done = acknowledged.contains(meeting.id);
        for (const double before : stages) {
            // The earliest future stage sets the next look. With stages at 600 and 120 seconds, a
            // meeting starting at 10000 and now at 9500, the time 9400 has passed and 9880 is
            // taken.
            if (!done && meeting.start - before > now)
                next = std::min(next, meeting.start - before);
        }
        const std::optional<qsizetype> stage =
            PhoneCadence::dueStage(meeting, now, done, 0, stages);
        if (!stage)
            continue;
        // This also applies when the stage is skipped or its claim fails, so a stored retry gets
        // another chance about 5 seconds later.
        next = std::min(next, now + dueRecheck);
        // A stage that passed while the server was down is not sent when the next one is near:
        // that one will say the same, nearer the time.
        if (*stage + 1 < stages.size() &&
            meeting.start - stages[*stage + 1] - now <= catchUpHorizon)
            continue;
        // With stages at 600 and 120 seconds, a first stage still due 350 seconds before the start
        // is sent, since the second is 230 seconds away; at 290 seconds only 170 remain and it is
        // skipped.
        const int before = static_cast<int>(stages[*stage]);
        // The claim comes before the send, and a false result means this stage must not be sent
        // now. send returns at its first wait, so the loop goes on to other meetings.
        if (m_store.claimReminder(account, meeting.id, before, now))
            send(account, credentialsOf(*credentials), meeting, before);
    }
    m_nextCheck.insert(account, next);
}

// Parameters are taken by value because the caller's references may be dead when the coroutine
// resumes.
QCoro::Task<> ReminderScheduler::send(QString account, PhoneService::Credentials credentials,
                                      Meeting meeting, int stage) {
    QPointer<ReminderScheduler> self(this);
    Journal::info(QStringLiteral("reminder %1 s before a meeting of account %2 sending")
                      .arg(stage)
                      .arg(account));
    const PhoneService::PushOutcome outcome = co_await m_phone.push(credentials, meeting, false);
    if (!self)
        co_return;
    ServerStore::Reminder reminder{account,   meeting.id, stage, ServerStore::ReminderState::sent,
                                   QString(), 0};
    switch (outcome.kind) {
    case PhoneService::PushOutcome::Kind::sent:
        reminder.receipt = outcome.receipt.value_or(QString());
        break;
    case PhoneService::PushOutcome::Kind::refused:
        reminder.state = ServerStore::ReminderState::refused;
        break;
    case PhoneService::PushOutcome::Kind::failed:
        reminder.state = ServerStore::ReminderState::retry;
        // The retry time is counted from the failed answer, not from when the stage came due.
        reminder.next = PhoneCadence::retryAfter(m_clock.now(), false);
        break;
    }
    if (!m_store.updateReminder(reminder))
        Journal::error(QStringLiteral("could not record a reminder's outcome"));
    recordDelivery(account, outcome);
}

void ReminderScheduler::recordDelivery(const QString& account,
                                       const PhoneService::PushOutcome& outcome) {
    const bool sent = outcome.kind == PhoneService::PushOutcome::Kind::sent;
    const QString status = sent ? QStringLiteral("ok") : outcome.problem;
    if (sent)
        Journal::info(QStringLiteral("phone of account %1 reminded").arg(account));
    else
        Journal::warning(
            QStringLiteral("phone of account %1 not reminded: %2").arg(account, outcome.problem));
    if (!m_store.setDelivery(account, status))
        Journal::error(QStringLiteral("could not record the delivery status"));
}

QCoro::Task<> ReminderScheduler::pollReceipts() {
    QPointer<ReminderScheduler> self(this);
    m_polling = true;
    for (const ServerStore::Reminder& watched : m_store.watchedReceipts()) {
        const std::optional<ServerStore::PushoverCredentials> credentials =
            m_store.pushover(watched.account);
        if (!credentials)
            continue;
        const PhoneService::ReceiptOutcome outcome =
            co_await m_phone.receipt(credentialsOf(*credentials), watched.receipt);
        if (!self)
            co_return;
        // Nothing is recorded for an unanswered receipt, so a later poll can ask about it again.
        if (!outcome.answered)
            continue;
        if (outcome.acknowledged) {
            // The acknowledgment lasts until the meeting's end, or only until now when the meeting
            // is over or no longer in the schedule.
            double ends = m_clock.now();
            for (const Meeting& meeting : m_store.schedule(watched.account)) {
                if (meeting.id == watched.id)
                    ends = std::max(ends, meeting.end);
            }
            // The reminders are finished only after the acknowledgment is stored; if that fails,
            // finishReminders is not called.
            if (!m_store.acknowledge(watched.account, watched.id, ends) ||
                !m_store.finishReminders(watched.account, watched.id))
                Journal::error(QStringLiteral("could not record an acknowledgment"));
            else
                Journal::info(QStringLiteral("reminder acknowledged on the phone of account %1")
                                  .arg(watched.account));
            // The next tick then works out a new time, which no longer counts the stages of the
            // acknowledged meeting.
            m_nextCheck.remove(watched.account);
        } else if (outcome.expired) {
            ServerStore::Reminder finished = watched;
            finished.state = ServerStore::ReminderState::finished;
            if (!m_store.updateReminder(finished))
                Journal::error(QStringLiteral("could not record an expired reminder"));
        }
    }
    m_polling = false;
}

// Does nothing for an account without credentials. The meeting's id serves as the tag to cancel.
void ReminderScheduler::acknowledgedByComputer(const QString& account, const QString& id) {
    if (const auto credentials = m_store.pushover(account))
        cancel(account, credentialsOf(*credentials), id);
}

QCoro::Task<> ReminderScheduler::cancel(QString account, PhoneService::Credentials credentials,
                                        QString id) {
    QPointer<ReminderScheduler> self(this);
    const bool cancelled = co_await m_phone.cancelTag(credentials, id);
    if (!self)
        co_return;
    if (!cancelled)
        Journal::warning(
            QStringLiteral("could not stop the phone's repetitions for account %1").arg(account));
}

// True means that a test was started, not that it arrived: the result is written later by
// recordDelivery.
bool ReminderScheduler::sendTest(const QString& account) {
    const auto credentials = m_store.pushover(account);
    if (!credentials)
        return false;
    test(account, credentialsOf(*credentials));
    return true;
}

QCoro::Task<> ReminderScheduler::test(QString account, PhoneService::Credentials credentials) {
    QPointer<ReminderScheduler> self(this);
    const double now = m_clock.now();
    // The sample lasts 60 seconds from now and is not claimed in the store, so it cannot use up a
    // real stage.
    Meeting sample{
        QStringLiteral("test"), QStringLiteral("Test"),   now,   now + 60, QStringLiteral("Test"),
        std::nullopt,           QStringLiteral("server"), false, false};
    const PhoneService::PushOutcome outcome = co_await m_phone.push(credentials, sample, true);
    if (!self)
        co_return;
    recordDelivery(account, outcome);
}

bool ReminderScheduler::schedulerHealthy() const {
    const double now = m_clock.now();
    // m_lastCheck is -1 until the first tick. A tick at 1000 counts as healthy up to and including
    // 1060.
    return m_running && m_lastCheck >= 0 && now - m_lastCheck <= healthyWithin;
}

void ReminderScheduler::scheduleChanged(const QString& account) {
    m_nextCheck.remove(account);
    // An empty list forces the next tick to reload the accounts, which picks up one added since.
    if (!m_accounts.contains(account))
        m_accounts.clear();
}
