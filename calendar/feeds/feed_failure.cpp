/*
 * Maps each reason to a fixed phrase through a switch without a default, so that a compiler with
 * switch warnings on can point at an enumerator that was added without one.
 */
#include "calendar/feeds/feed_failure.h"

QString describe(FeedFailure failure) {
    switch (failure) {
    case FeedFailure::notFound:
        return QStringLiteral("not found");
    case FeedFailure::refused:
        return QStringLiteral("refused");
    case FeedFailure::notACalendar:
        return QStringLiteral("not a calendar");
    case FeedFailure::tooLarge:
        return QStringLiteral("too large");
    case FeedFailure::timedOut:
        return QStringLiteral("time-out");
    case FeedFailure::tooManyRedirects:
        return QStringLiteral("too many redirects");
    case FeedFailure::serverError:
        return QStringLiteral("server error");
    case FeedFailure::incomplete:
        return QStringLiteral("incomplete reply");
    case FeedFailure::unreachable:
        return QStringLiteral("cannot be reached");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; it yields
    // a null string.
    return {};
}
