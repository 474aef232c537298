/*
 * Turns the feed source's state into rows for the view and passes the user's changes back to it.
 * setModel looks for that source behind the model's calendar reader and hands it to setReader,
 * which moves the change subscription over and tells the view to read again. Adding, renaming and
 * removing run as coroutines that can outlast the controller, so they check that it still exists
 * before touching it again. Their outcome lands in one shared problem text; without a source the
 * list is empty and the actions do nothing.
 */
#include "app/ui/settings/feeds_controller.h"

#include "app/model/app_model.h"
#include "app/sources/desktop_calendar_reader.h"
#include "app/sources/feed_calendar_reader.h"
#include "app/ui/meeting_format.h"

#include <QDateTime>
#include <QLocale>
#include <QVariantMap>

namespace {

QString lastReadText(double seconds) {
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(qint64(seconds)), QLocale::ShortFormat);
}

// One line under the feed's name: when it was read and what it holds, or why it is not current.
QString statusOf(const FeedCalendarReader::FeedView& view, double now) {
    const FeedRecord& record = view.state.record;
    if (view.state.fetching && !view.state.everRead())
        return QStringLiteral("Reading…");
    // Both outcomes return here, because the code below dereferences lastGood and counts on
    // everRead() to vouch for it.
    if (!view.state.everRead())
        return record.failure ? QStringLiteral("Failed: %1").arg(describe(*record.failure))
                              : QStringLiteral("Not read yet");
    QString status = QStringLiteral("Last read %1").arg(lastReadText(*record.lastGood));
    // Asks whether a count is known, not whether it is above zero: a feed known to hold 0 events
    // still says so.
    if (view.events)
        status +=
            QStringLiteral(" · ") + MeetingFormat::plural(*view.events, QStringLiteral("event"));
    if (view.state.stale(now))
        status = QStringLiteral("Stale · ") + status;
    // A failure after an earlier good read goes at the end, so one line can carry all its parts:
    // stale, last read, events, failed.
    if (record.failure)
        status += QStringLiteral(" · failed: %1").arg(describe(*record.failure));
    return status;
}

QString refusalText(FeedCalendarReader::AddRefusal refusal) {
    switch (refusal) {
    case FeedCalendarReader::AddRefusal::badAddress:
        return QStringLiteral("Enter a name and an https:// or webcal:// address.");
    case FeedCalendarReader::AddRefusal::duplicateName:
        return QStringLiteral("A calendar with that name or address is already added.");
    case FeedCalendarReader::AddRefusal::listUnknown:
        return QStringLiteral("Your keyring could not be read. Unlock it, then try again.");
    case FeedCalendarReader::AddRefusal::notSaved:
        return QStringLiteral("Your keyring could not save the calendar list.");
    }
    return {};
}

} // namespace

FeedsController::FeedsController(QObject* parent) : QObject(parent) {}

void FeedsController::setModel(AppModel* model) {
    if (m_model == model)
        return;
    m_model = model;
    // The cast gives null for a calendar reader of another kind, which leaves available() false.
    const auto* desktop =
        model ? qobject_cast<DesktopCalendarReader*>(model->calendarReader()) : nullptr;
    setReader(desktop ? desktop->feeds() : nullptr);
}

void FeedsController::setReader(FeedCalendarReader* reader) {
    // Without this, a replaced reader would go on triggering feedsChanged; when the same reader is
    // given again, it also prevents a second connection.
    if (m_reader)
        disconnect(m_reader, nullptr, this, nullptr);
    m_reader = reader;
    if (m_reader)
        connect(m_reader, &FeedCalendarReader::feedsChanged, this, &FeedsController::feedsChanged);
    // available() is announced by modelChanged, so this is needed even when setReader is called
    // directly.
    Q_EMIT modelChanged();
    Q_EMIT feedsChanged();
}

QVariantList FeedsController::feeds() const {
    QVariantList list;
    if (!m_reader)
        return list;
    // One clock reading serves the whole list, so a row's status and failed flag judge staleness
    // at the same moment.
    const double now = double(QDateTime::currentSecsSinceEpoch());
    for (const FeedCalendarReader::FeedView& view : m_reader->feedViews()) {
        list.append(QVariantMap{
            {QStringLiteral("name"), view.state.feed.name},
            {QStringLiteral("shown"), view.state.feed.shown()},
            {QStringLiteral("status"), statusOf(view, now)},
            {QStringLiteral("failed"),
             view.state.record.failure.has_value() || view.state.stale(now)},
        });
    }
    return list;
}

void FeedsController::setProblem(const QString& problem) {
    if (problem == m_problem)
        return;
    m_problem = problem;
    Q_EMIT problemChanged();
}

void FeedsController::add(const QString& name, const QString& address) {
    if (m_reader && !m_checking)
        runAdd(name, address);
}

// The strings are taken by value because the caller's references may be gone once this suspends.
QCoro::Task<> FeedsController::runAdd(QString name, QString address) {
    QPointer<FeedsController> self(this);
    QPointer<FeedCalendarReader> reader = m_reader;
    // Set before the first suspension, so add() turns away a second request until this one
    // returns.
    m_checking = true;
    Q_EMIT checkingChanged();
    setProblem(QString());
    const FeedCalendarReader::AddOutcome outcome =
        co_await reader->add(std::move(name), std::move(address));
    if (!self)
        co_return;
    m_checking = false;
    Q_EMIT checkingChanged();
    if (outcome.failure) {
        setProblem(
            QStringLiteral("Could not add the calendar: %1.").arg(describe(*outcome.failure)));
    } else if (outcome.refusal) {
        setProblem(refusalText(*outcome.refusal));
    } else {
        Q_EMIT added();
    }
}

void FeedsController::rename(const QString& name, const QString& newName) {
    if (m_reader)
        runRename(name, newName);
}

QCoro::Task<> FeedsController::runRename(QString name, QString newName) {
    QPointer<FeedsController> self(this);
    const bool done = co_await m_reader->rename(std::move(name), std::move(newName));
    if (self)
        setProblem(done ? QString()
                        : QStringLiteral("The calendar could not be renamed. Its new name may be "
                                         "taken, or your keyring did not save it."));
}

void FeedsController::refresh(const QString& name) {
    if (m_reader)
        m_reader->refetch(name);
}

void FeedsController::remove(const QString& name) {
    if (m_reader)
        runRemove(name);
}

QCoro::Task<> FeedsController::runRemove(QString name) {
    QPointer<FeedsController> self(this);
    const bool done = co_await m_reader->remove(std::move(name));
    // An empty text on success also clears what an earlier action left behind.
    if (self)
        setProblem(done ? QString()
                        : QStringLiteral("Your keyring could not save the calendar list."));
}
