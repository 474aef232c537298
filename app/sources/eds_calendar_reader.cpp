/*
 * Answers the calendar questions from a stored copy of the last look at the data server. `read`
 * sends a question to the session's thread, suspends until the look arrives and stores it; the
 * plain questions consult only that copy. Changes travel the other way: the session calls back on
 * its own thread, and a timer on the reader's thread turns a burst of calls into one
 * `storeChanged`.
 */
#include "app/sources/eds_calendar_reader.h"

#include "app/platform/settings.h"
#include "core/clock.h"

#include <QCoroFuture>
#include <QPointer>

namespace {

constexpr double kLookBack = 120;
constexpr double kLookAhead = 1209600; // 14 days
// Quiet time after the last change before the calendars count as changed: a sync brings many.
constexpr int kSettleMilliseconds = 200;

} // namespace

EdsCalendarReader::EdsCalendarReader(const Settings& settings, const Clock& clock, QObject* parent)
    : CalendarReader(parent), m_settings(settings), m_clock(clock), m_session([this] {
          // On the session's thread: the timer is started on the reader's.
          QMetaObject::invokeMethod(
              this, [this] { m_settle.start(); }, Qt::QueuedConnection);
      }) {
    // Starting a running timer restarts it: changes at 0, 100 and 250 ms give one signal, at 450
    // ms.
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &CalendarReader::storeChanged);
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
        // The copy may be older than `now`, so the window is applied again: a start 120 s ago
        // still counts, one 121 s ago does not.
        if (meeting.start >= now - kLookBack && meeting.start < now + kLookAhead)
            current.append(meeting);
    }
    return current;
}

QCoro::Task<CalendarRead> EdsCalendarReader::read(double now) {
    QPointer<EdsCalendarReader> self(this);
    EdsSession::Question question{m_settings.excludedCalendars(),
                                  m_settings.calendarUserAddresses(), now - kLookBack,
                                  now + kLookAhead};
    // Named rather than temporary: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<EdsSession::Look> looking = m_session.look(question);
    EdsSession::Look seen = co_await looking;
    if (self) {
        // Copied before the lists are moved out below; if the reader is gone, the caller still
        // gets its answer.
        m_last = seen;
        m_looked = true;
    }
    co_return CalendarRead{seen.reachable, std::move(seen.calendars), std::move(seen.events)};
}

QCoro::Task<Result<QString, CalendarWriteError>>
EdsCalendarReader::createEvent(const NewCalendarEvent& event) {
    QFuture<EdsSession::Created> creating = m_session.create(event, m_clock.now());
    const EdsSession::Created created = co_await creating;
    if (created.calendar)
        co_return *created.calendar;
    co_return created.error;
}
