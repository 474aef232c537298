/*
 * Serves calendar data from the latest snapshot that a helper process delivers, and creates events
 * through a separate run of the same program. A snapshot enters through `take`, is merged with the
 * one before and stays in `m_last`, from which access, calendars and meetings are all derived on
 * demand. `m_current` records whether the helper has been interrupted since, so old data stays
 * usable but is reported as unreadable.
 */
#include "app/sources/akonadi_calendar_reader.h"

#include "app/platform/resource_folder.h"
#include "app/platform/settings.h"
#include "app/sources/calendar_user_addresses.h"
#include "calendar/calendar_meeting_rules.h"

#include <QCoroProcess>
#include <QCoroSignal>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

namespace {

// Seconds, like the times in the snapshot.
constexpr double kLookBack = 120;
constexpr double kLookAhead = 1209600; // 14 days
constexpr auto kCreateWait = std::chrono::seconds(30);

} // namespace

const QString AkonadiCalendarReader::sourceName = QStringLiteral("KDE calendars");

// `program` is copied into `m_program` and then moved into the helper. Members initialise in
// declaration order, so `m_program` must stay declared before `m_helper`.
AkonadiCalendarReader::AkonadiCalendarReader(const Settings& settings, QString program,
                                             QString service, QObject* parent)
    : CalendarReader(parent), m_settings(settings), m_program(program),
      m_helper(std::move(program), std::move(service)) {
    // Connected before the start, so that no early signal is missed.
    connect(&m_helper, &AkonadiHelper::snapshot, this, &AkonadiCalendarReader::take);
    connect(&m_helper, &AkonadiHelper::interrupted, this, [this] { m_current = false; });
    m_helper.start();
}

AkonadiCalendarReader::~AkonadiCalendarReader() = default;

QString AkonadiCalendarReader::defaultProgram() {
    return ResourceFolder::path() + QStringLiteral("/hourward-akonadi");
}

// State is updated before either signal, so listeners already read the new snapshot.
// `snapshotTaken` fires even for identical content, since a waiting `read` needs it;
// `storeChanged` is kept for real differences.
void AkonadiCalendarReader::take(const AkonadiSnapshot& fresh) {
    const AkonadiSnapshot snapshot = m_last ? fresh.keepingFrom(*m_last) : fresh;
    const bool changed = !m_last || !(*m_last == snapshot);
    m_last = snapshot;
    m_current = true;
    Q_EMIT snapshotTaken();
    if (changed)
        Q_EMIT storeChanged();
}

// True from the first snapshot on; an interruption doesn't take it back.
bool AkonadiCalendarReader::hasFullAccess() const {
    return m_last.has_value();
}

// Asks the user nothing and reports the present state.
Result<bool, CalendarAccessError> AkonadiCalendarReader::requestAccess() {
    return hasFullAccess();
}

QList<CalendarOption> AkonadiCalendarReader::calendars() const {
    QList<CalendarOption> options;
    if (m_last) {
        for (const AkonadiSnapshot::Calendar& calendar : m_last->calendars)
            options.append(calendar.option);
    }
    return sortedByName(options);
}

bool AkonadiCalendarReader::hasWritableCalendar() const {
    return m_last && std::any_of(m_last->calendars.cbegin(), m_last->calendars.cend(),
                                 [](const auto& calendar) { return calendar.writable; });
}

QList<Meeting> AkonadiCalendarReader::events(double now) const {
    if (!m_last)
        return {};
    const QStringList excludedList = m_settings.excludedCalendars();
    const QSet<QString> excluded(excludedList.cbegin(), excludedList.cend());
    // Addresses from the settings and from the snapshot's identities, in lower case because the
    // comparison below ignores case.
    QSet<QString> own;
    for (const QString& address : CalendarUserAddresses::of(m_settings) + m_last->identities)
        own.insert(address.toLower());
    QHash<QString, QString> names;
    for (const AkonadiSnapshot::Calendar& calendar : m_last->calendars)
        names.insert(calendar.option.id, calendar.option.name);

    QList<Meeting> meetings;
    // With `now` at 1000000, an occurrence starting at 2209599 is kept and one at 2209600 dropped.
    // One whose calendar isn't in the snapshot is dropped too, as it would have no name.
    for (const AkonadiSnapshot::Occurrence& each : m_last->occurrences) {
        if (excluded.contains(each.calendar) || !names.contains(each.calendar) ||
            each.occurrence.start >= now + kLookAhead)
            continue;
        CalendarOccurrence occurrence = each.occurrence;
        occurrence.declinedByUser =
            std::any_of(each.declined.cbegin(), each.declined.cend(),
                        [&own](const QString& address) { return own.contains(address.toLower()); });
        // Occurrences go through the rules one at a time, so that the resulting meetings can be
        // given their calendar's name. The rules get a time two minutes before `now`.
        for (Meeting& meeting : CalendarMeetingRules::meetingsOf({occurrence}, now - kLookBack)) {
            meeting.calendar = names.value(each.calendar);
            meetings.append(std::move(meeting));
        }
    }
    return CalendarMeetingRules::uniqueByStart(std::move(meetings));
}

QCoro::Task<CalendarRead> AkonadiCalendarReader::read(double now) {
    // The reader may be destroyed while this coroutine is suspended, so `self` is tested before
    // members are used again.
    QPointer<AkonadiCalendarReader> self(this);
    // A helper just started has its first snapshot within moments; the first look waits for it
    // (where none runs, as without the hourward-kde package, there is nothing to wait for).
    if (!m_last && m_helper.running())
        co_await qCoro(this, &AkonadiCalendarReader::snapshotTaken,
                       std::chrono::milliseconds(firstWaitMilliseconds));
    if (!self)
        co_return CalendarRead{};
    CalendarRead answer{hasFullAccess(), calendars(), events(now), {}, {}, {}};
    if (m_last) {
        for (const AkonadiSnapshot::Calendar& calendar : m_last->calendars) {
            // After an interruption every calendar counts as unreadable; otherwise just those the
            // snapshot itself lists. The meetings are returned either way.
            if (!m_current || m_last->unreadable.contains(calendar.option.id))
                answer.unreadable.append(calendar.option.name);
        }
    } else if (!m_last && m_helper.running()) {
        // The wait ran out with the helper still running, so the source is named as late rather
        // than as having no calendars.
        answer.late.append(sourceName);
    }
    co_return answer;
}

// Sends the event as JSON to the program's standard input and returns its trimmed standard output
// on success. `event` is read after the first suspension, so the caller must keep it alive until
// then.
QCoro::Task<Result<QString, CalendarWriteError>>
AkonadiCalendarReader::createEvent(const NewCalendarEvent& event) {
    QProcess creating;
    creating.setProgram(m_program);
    creating.setArguments({QStringLiteral("--create-event")});
    creating.setProcessChannelMode(QProcess::SeparateChannels);
    auto process = qCoro(creating);
    if (!co_await process.start(QIODevice::ReadWrite))
        co_return CalendarWriteError::saveFailed;
    const QJsonObject request{{QStringLiteral("title"), event.title},
                              {QStringLiteral("start"), event.start},
                              {QStringLiteral("end"), event.end},
                              {QStringLiteral("notes"), event.notes},
                              {QStringLiteral("alarmBefore"), event.alarmBefore},
                              {QStringLiteral("url"), event.url}};
    creating.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
    // Signals the end of the request once the written data has gone out.
    creating.closeWriteChannel();
    if (!co_await process.waitForFinished(kCreateWait)) {
        creating.kill();
        // Waits for the killed process to end, because `creating` is destroyed on return and a
        // QProcess shouldn't be destroyed while running.
        creating.waitForFinished();
        co_return CalendarWriteError::saveFailed;
    }
    const QString answer = QString::fromUtf8(creating.readAllStandardOutput()).trimmed();
    if (creating.exitStatus() == QProcess::NormalExit && creating.exitCode() == 0 &&
        !answer.isEmpty())
        co_return answer;
    // This exact text on standard error tells a missing writable calendar from other failures.
    // Exit code 0 with empty output also ends up here.
    if (QString::fromUtf8(creating.readAllStandardError()).trimmed() ==
        QLatin1String("no_writable_calendar"))
        co_return CalendarWriteError::noWritableCalendar;
    co_return CalendarWriteError::saveFailed;
}
