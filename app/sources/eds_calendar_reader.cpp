/*
 * Keeps the data server's last answer in m_last and serves the plain questions from it, while
 * read() posts a new question to the session and waits a limited time. Answers reach m_last
 * through take(), even when the read that asked has given up. m_waiting keeps it to one open
 * question at a time. Change reports hop from the session's thread to this one, where a timer
 * gathers them.
 */
#include "app/sources/eds_calendar_reader.h"

#include "app/platform/settings.h"
#include "core/clock.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QPointer>

namespace {

constexpr double kLookBack = 120;
constexpr double kLookAhead = 1209600; // 14 days
// Quiet time after the last change before the calendars count as changed: a sync brings many.
constexpr int kSettleMilliseconds = 200;

} // namespace

const QString EdsCalendarReader::sourceName = QStringLiteral("Evolution calendars");

EdsCalendarReader::EdsCalendarReader(const Settings& settings, const Clock& clock, QObject* parent)
    : CalendarReader(parent), m_settings(settings), m_clock(clock), m_session([this] {
          // On the session's thread: the timer is started on the reader's.
          QMetaObject::invokeMethod(
              this, [this] { m_settle.start(); }, Qt::QueuedConnection);
      }) {
    m_settle.setSingleShot(true);
    // Each start() begins the wait anew: changes at 0, 150 and 300 ms give one storeChanged at
    // about 500 ms.
    m_settle.setInterval(kSettleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &CalendarReader::storeChanged);
    // Connected before any read waits on the same signal. Qt calls slots in connection order, so
    // take() has stored the answer by the time the read resumes.
    connect(&m_looking, &QFutureWatcherBase::finished, this, [this] { take(m_looking.result()); });
}

void EdsCalendarReader::take(const EdsSession::Look& seen) {
    m_last = seen;
    m_looked = true;
    m_waiting = false;
}

EdsCalendarReader::~EdsCalendarReader() = default;

bool EdsCalendarReader::hasFullAccess() const {
    return m_last.reachable;
}

Result<bool, CalendarAccessError> EdsCalendarReader::requestAccess() {
    if (m_looked && !m_last.reachable && m_last.installed)
        return CalendarAccessError::requestFailed;
    return m_last.reachable;
}

QList<CalendarOption> EdsCalendarReader::calendars() const {
    return m_last.calendars;
}

QList<Meeting> EdsCalendarReader::events(double now) const {
    QList<Meeting> current;
    for (const Meeting& meeting : m_last.events) {
        // Filtered again because the kept answer may be older than `now`. With now = 10000, a
        // start at 9880 stays, while 9879 and 1219600 are dropped.
        if (meeting.start >= now - kLookBack && meeting.start < now + kLookAhead)
            current.append(meeting);
    }
    return current;
}

QCoro::Task<CalendarRead> EdsCalendarReader::read(double now) {
    QPointer<EdsCalendarReader> self(this);
    // A server still busy with the last question is not asked again: the questions would only
    // queue up behind it.
    if (!m_waiting) {
        const EdsSession::Question question{m_settings.excludedCalendars(),
                                            m_settings.calendarUserAddresses(), now - kLookBack,
                                            now + kLookAhead};
        m_waiting = true;
        m_looking.setFuture(m_session.look(question));
    }
    // A read that finds a question already open joins it with a full deadline of its own. If
    // m_waiting is still set afterwards, take() has not run and the kept answer is used.
    if (m_waiting)
        co_await qCoro(&m_looking, &QFutureWatcherBase::finished, m_deadline);
    if (!self)
        co_return CalendarRead{};
    CalendarRead answer{m_last.reachable, m_last.calendars, events(now), m_last.unreadable, {}, {}};
    if (m_waiting)
        answer.late.append(sourceName);
    co_return answer;
}

QCoro::Task<Result<QString, CalendarWriteError>>
EdsCalendarReader::createEvent(const NewCalendarEvent& event) {
    QFuture<EdsSession::Created> creating = m_session.create(event, m_clock.now());
    // Unlike read(), this wait has no deadline.
    const EdsSession::Created created = co_await creating;
    if (created.calendar)
        co_return *created.calendar;
    co_return created.error;
}
