#pragma once

#include <QString>

// Why a feed could not be read this time. Its last good copy stays in use meanwhile.
enum class FeedFailure {
    notFound,         // 404 or 410: the address is wrong, or the calendar was unpublished
    refused,          // 401 or 403, a certificate that is not trusted, a redirect to plain http
    notACalendar,     // the reply is something else (a sign-in page, HTML, JSON)
    tooLarge,         // the body passed the size limit
    timedOut,         // nothing arrived for too long
    tooManyRedirects, // the redirects went on and on (a loop)
    serverError,      // any other status (500, 503 …)
    incomplete,       // the body ended before the calendar did
    unreachable,      // no network, no such host, nothing listening
};

// The reason in a few words, as the user reads it after the feed's name ("not found").
[[nodiscard]] QString describe(FeedFailure failure);
