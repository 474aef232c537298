/*
 * Adds, removes and lists the calendars kept by address, turning each result into a printed line
 * and, for adding and removing, an exit status. Both changes build their own reader over the list
 * in the keyring and flush the keyring's cache on the way out. Listing works on a reader the
 * caller already holds, and prints the states it has without asking for a new fetch.
 */
#include "app/keyring/secret_cache.h"
#include "app/platform/settings.h"
#include "app/shell/cli_texts.h"
#include "app/shell/hourward_cli_modes.h"
#include "app/sources/feed_calendar_reader.h"
#include "calendar/feeds/feed_address.h"
#include "core/clock.h"

#include <QDateTime>
#include <QLocale>
#include <QScopeGuard>
#include <QStringDecoder>

namespace HourwardCLI::Modes {

namespace {

// The reader gets references to the settings and the clock; callers declare both before it, so
// they outlive it.
std::unique_ptr<FeedCalendarReader> feedReader(const Settings& settings, const Clock& clock) {
    return std::make_unique<FeedCalendarReader>(settings, clock, FeedListStore::keyring(),
                                                FeedCalendarReader::defaultCacheFolder(),
                                                FeedCalendarReader::Fetching::onlyWhenAdding);
}

} // namespace

QCoro::Task<int> addCalendarURL(QString name, QIODevice& input, QTextStream& output) {
    // Declared first, so it runs last on each way out, after the reader below is destroyed.
    const auto settle = qScopeGuard([] { SecretCache::flush(std::chrono::seconds(3)); });
    // The address comes on standard input, so it shows in neither the process list nor the
    // shell's history; its first line is it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // At most 65536 bytes are read. The decoding happens as the result becomes a QString, so
    // hasError() means something only after this line, and it covers all the bytes read, not just
    // the first line.
    const QString decoded = utf8.decode(input.read(64 * 1024));
    const QString typed = decoded.section(QLatin1Char('\n'), 0, 0).trimmed();
    const std::optional<QUrl> url = FeedAddress::normalized(typed);
    // Checked before a reader exists, so bad input ends here with 2; past this point `url` holds a
    // value and may be dereferenced.
    if (utf8.hasError() || !url || name.trimmed().isEmpty()) {
        printLine(output, CliTexts::feedAddressInvalid);
        co_return 2;
    }
    const Settings settings;
    const SystemClock clock;
    const std::unique_ptr<FeedCalendarReader> feeds = feedReader(settings, clock);
    const QString shown = FeedAddress::shown(name.trimmed(), *url);
    const FeedCalendarReader::AddOutcome outcome = co_await feeds->add(name, typed);
    if (outcome.failure) {
        printLine(output, CliTexts::feedNotAdded(shown, describe(*outcome.failure)));
        co_return 10;
    }
    // notSaved doubles as the value for "no refusal", which lets one switch cover both. With an
    // empty refusal the inner test fails, the switch is left and the calendar is reported as
    // added; a real notSaved ends with 1.
    switch (outcome.refusal.value_or(FeedCalendarReader::AddRefusal::notSaved)) {
    case FeedCalendarReader::AddRefusal::badAddress:
        printLine(output, CliTexts::feedAddressInvalid);
        co_return 2;
    case FeedCalendarReader::AddRefusal::duplicateName:
        printLine(output, CliTexts::feedNameTaken);
        co_return 2;
    case FeedCalendarReader::AddRefusal::listUnknown:
        printLine(output, CliTexts::feedListUnreadable);
        co_return 1;
    case FeedCalendarReader::AddRefusal::notSaved:
        if (outcome.refusal) {
            printLine(output, CliTexts::feedListNotSaved);
            co_return 1;
        }
        break;
    }
    printLine(output, CliTexts::feedAdded(shown));
    co_return 0;
}

QCoro::Task<int> removeCalendarURL(QString name, QTextStream& output) {
    const auto settle = qScopeGuard([] { SecretCache::flush(std::chrono::seconds(3)); });
    const Settings settings;
    const SystemClock clock;
    const std::unique_ptr<FeedCalendarReader> feeds = feedReader(settings, clock);
    co_await feeds->reloadList();
    // Must come before the name is looked up: with a list that could not be read, an existing
    // calendar would be reported as unknown, with 2 instead of 1.
    if (!feeds->listKnown()) {
        printLine(output, CliTexts::feedListUnreadable);
        co_return 1;
    }
    // Ruling out an unknown name first lets a false from remove() be reported as a list that was
    // not saved.
    if (!FeedSubscriptions::named(feeds->subscriptions(), name)) {
        printLine(output, CliTexts::feedUnknown(name));
        co_return 2;
    }
    if (!co_await feeds->remove(name)) {
        printLine(output, CliTexts::feedListNotSaved);
        co_return 1;
    }
    printLine(output, CliTexts::feedRemoved(name));
    co_return 0;
}

void printFeedStates(const FeedCalendarReader& feeds, QTextStream& output) {
    const QLocale locale;
    for (const FeedCalendarReader::FeedView& view : feeds.feedViews()) {
        const QString shown = view.state.feed.shown();
        // A feed that was never read gets one line, its failure if there is one, and is then
        // skipped, because lastGood is dereferenced below.
        if (!view.state.everRead()) {
            printLine(output,
                      view.state.record.failure
                          ? CliTexts::feedLatestFailed(shown, describe(*view.state.record.failure))
                          : CliTexts::feedNeverRead(shown));
            continue;
        }
        const QString lastRead =
            locale.toString(QDateTime::fromSecsSinceEpoch(qint64(*view.state.record.lastGood)),
                            QLocale::ShortFormat);
        // Counts the view does not have are printed as 0.
        printLine(output, CliTexts::feedRead(shown, lastRead, view.events.value_or(0),
                                             view.meetings.value_or(0)));
        // A feed read earlier whose latest attempt failed gets this second line, so the older good
        // read stays visible beside the failure.
        if (view.state.record.failure)
            printLine(output,
                      CliTexts::feedLatestFailed(shown, describe(*view.state.record.failure)));
    }
}

} // namespace HourwardCLI::Modes
