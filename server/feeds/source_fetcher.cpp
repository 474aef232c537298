/*
 * Reads the stored feed sources in turn, on start and on each timer tick, and saves the meetings
 * that pass the selection. For each source the address is checked, the feed downloaded to a copy
 * on disk, the copy parsed and the result stored, after which the account's schedule is reported
 * as changed. Failures are saved as a status text without meetings.
 */
#include "server/feeds/source_fetcher.h"

#include "calendar/feeds/feed_address.h"
#include "calendar/feeds/feed_failure.h"
#include "calendar/feeds/feed_fetch.h"
#include "calendar/feeds/feed_reading.h"
#include "core/meeting_selection.h"
#include "server/journal.h"

#include <QDir>
#include <QFile>
#include <QPointer>

SourceFetcher::SourceFetcher(ServerStore& store, const Clock& clock, QString copyFolder,
                             ApiActions& actions, QObject* parent)
    : QObject(parent), m_store(store), m_clock(clock), m_copyFolder(std::move(copyFolder)),
      m_actions(actions) {
    m_timer.setInterval(intervalMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] { fetchAll(); });
}

void SourceFetcher::start() {
    QDir().mkpath(m_copyFolder);
    m_timer.start();
    fetchAll();
}

QCoro::Task<> SourceFetcher::fetchAll() {
    // A slow pass can outlast the timer's interval; the later tick then returns without starting a
    // second one.
    if (m_fetching)
        co_return;
    QPointer<SourceFetcher> self(this);
    m_fetching = true;
    for (const ServerStore::SourceEntry& source : m_store.sources()) {
        co_await fetch(source);
        // The fetcher may be destroyed while a download is awaited; after that no member may be
        // touched, not even m_fetching.
        if (!self)
            co_return;
    }
    m_fetching = false;
}

QCoro::Task<> SourceFetcher::fetch(ServerStore::SourceEntry source) {
    QPointer<SourceFetcher> self(this);
    const std::optional<QString> address = m_store.sourceAddress(source.name);
    const std::optional<QUrl> url = address ? FeedAddress::normalized(*address) : std::nullopt;
    if (!url) {
        // nullopt stands for "no new meetings", unlike an empty list, which comes from a good read
        // that selected none.
        static_cast<void>(m_store.saveSourceRead(source.name, QStringLiteral("not a feed address"),
                                                 std::nullopt));
        co_return;
    }
    const QString copy = QDir(m_copyFolder).filePath(source.name + QStringLiteral(".ics"));
    // Validators are sent only while the copy exists: an "unchanged" answer brings no content, so
    // there would be nothing to parse.
    const Validators known = QFile::exists(copy) ? m_validators.value(source.name) : Validators{};
    FeedFetch::Request request;
    request.url = *url;
    request.etag = known.etag;
    request.lastModified = known.lastModified;
    request.copyPath = copy;
    const FeedFetch::Outcome outcome = co_await FeedFetch::fetch(m_network, request);
    if (!self)
        co_return;

    if (outcome.kind == FeedFetch::Outcome::Kind::failed) {
        const QString reason =
            outcome.failure ? describe(*outcome.failure) : QStringLiteral("failed");
        Journal::warning(QStringLiteral("source %1 not read: %2").arg(source.name, reason));
        static_cast<void>(m_store.saveSourceRead(source.name, reason, std::nullopt));
        co_return;
    }
    // An unchanged answer without validators must not wipe the ones already held.
    if (outcome.kind == FeedFetch::Outcome::Kind::changed || !outcome.etag.isEmpty() ||
        !outcome.lastModified.isEmpty())
        m_validators.insert(source.name, {outcome.etag, outcome.lastModified});

    const double now = m_clock.now();
    // An unchanged feed is parsed again too, because the window of 14 days moves with the clock.
    const FeedReading::Read read =
        FeedReading::read(copy, now, now + horizon, {}, FeedFetch::defaultMaxBytes);
    if (!read.readable) {
        static_cast<void>(
            m_store.saveSourceRead(source.name, QStringLiteral("not a calendar"), std::nullopt));
        co_return;
    }
    QList<Meeting> selected;
    for (Meeting meeting : read.meetings) {
        meeting.calendar = source.name;
        if (MeetingSelection::includes(meeting, {}))
            selected.append(std::move(meeting));
    }
    if (!m_store.saveSourceRead(source.name, QStringLiteral("ok"), selected)) {
        Journal::error(
            QStringLiteral("could not store the meetings of source %1").arg(source.name));
        co_return;
    }
    m_actions.scheduleChanged(source.account);
}
