/*
 * Streams one GET into a QSaveFile next to the feed's current copy and commits it only once the
 * reply has passed every check. Handlers on the reply count bytes and redirects in a shared
 * Transfer and abort the reply at the first breach. When the reply has finished, the coroutine
 * weighs the recorded abort reason, the HTTP status, the network error and the body check, in that
 * order, to settle on one Outcome. The order matters, as one event often shows up in several of
 * them.
 */
#include "calendar/feeds/feed_fetch.h"

#include "calendar/feeds/feed_address.h"
#include "calendar/feeds/feed_body_check.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <memory>

namespace FeedFetch {

namespace {

// Bounds each read, so that the size limit and the calendar check run at least once per 256 KiB
// however much Qt has buffered.
constexpr qint64 kChunk = 256 * 1024;

// The stall limit catches a server that stops answering; this one a server that trickles bytes
// forever. Generous, as the largest feeds take a while on a slow link.
constexpr std::chrono::minutes kWholeTransferLimit{2};

// Replies are deleted once the event loop has left their signal handlers.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

QNetworkRequest requestFor(const Request& request, bool conditional) {
    QNetworkRequest http(request.url);
    // Qt holds each redirect back until redirectAllowed() is emitted, which gives fetch() the
    // chance to judge the target before anything is sent to it.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::UserVerifiedRedirectPolicy);
    // Counted here rather than by Qt, which ends a loop with its last 3xx and no error.
    http.setMaximumRedirectsAllowed(request.maxRedirects + 1);
    // Counts only time without progress, so a slow transfer that keeps moving is left to the
    // deadline in fetch(). Zero would switch it off.
    http.setTransferTimeout(int(request.timeout.count()));
    // Qt's check against compression bombs would fail a large, repetitive calendar; the byte
    // limit below bounds what is unpacked instead.
    http.setDecompressedSafetyCheckThreshold(-1);
    // The copy and its validators are the only cache: an HTTP cache on the manager could answer in
    // the server's place and hide a 304.
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    http.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Manual keeps the manager's cookie jar out of it both ways: no cookie is sent from it and
    // none is stored in it.
    http.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Other types are welcome at a lower weight because the body, not the declared type, decides
    // whether this is a calendar.
    http.setRawHeader("Accept", "text/calendar, */*;q=0.5");
    http.setRawHeader("User-Agent", "Hourward");
    if (conditional) {
        if (!request.etag.isEmpty())
            http.setRawHeader("If-None-Match", request.etag);
        if (!request.lastModified.isEmpty())
            http.setRawHeader("If-Modified-Since", request.lastModified);
    }
    return http;
}

// Absent means success. Whatever has no case of its own, such as 429 or 503, counts as a server
// error; fetch() deals with 304 before it asks here.
std::optional<FeedFailure> failureOfStatus(int status) {
    if (status >= 200 && status < 300)
        return std::nullopt;
    if (status == 404 || status == 410)
        return FeedFailure::notFound;
    if (status == 401 || status == 403)
        return FeedFailure::refused;
    return FeedFailure::serverError;
}

// Used where the status does not settle the matter. An elapsed transfer timeout can arrive as a
// cancelled operation, hence the first case; fetch() must therefore sort out its own aborts
// beforehand, as they look the same.
FeedFailure failureOfTransport(QNetworkReply::NetworkError error, qint64 received) {
    switch (error) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return FeedFailure::timedOut;
    case QNetworkReply::TooManyRedirectsError:
        return FeedFailure::tooManyRedirects;
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::AuthenticationRequiredError:
        return FeedFailure::refused;
    case QNetworkReply::RemoteHostClosedError:
        // A connection closed after 51 body bytes is a reply cut short; one closed before any body
        // byte is as good as no server.
        return received > 0 ? FeedFailure::incomplete : FeedFailure::unreachable;
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentGoneError:
        return FeedFailure::notFound;
    default:
        return FeedFailure::unreachable;
    }
}

// What happens to the reply while it runs: the body goes to disk as it arrives.
struct Transfer {
    // Writes to a temporary file; the file at the copy's path stays untouched until commit().
    QSaveFile copy;
    BodyCheck check;
    // Unpacked body bytes of 2xx replies only; the bodies of redirects and errors are not counted.
    qint64 received = 0;
    int redirects = 0;
    std::optional<FeedFailure> abortedFor;
};

} // namespace

QCoro::Task<Outcome> fetch(QNetworkAccessManager& network, Request request) {
    // Without a copy on disk the validators must stay unsent: a 304 would then leave nothing to
    // read.
    const bool conditional = QFile::exists(request.copyPath) &&
                             (!request.etag.isEmpty() || !request.lastModified.isEmpty());
    auto transfer = std::make_shared<Transfer>();
    transfer->copy.setFileName(request.copyPath);
    Outcome outcome;
    if (!transfer->copy.open(QIODevice::WriteOnly)) {
        // A cache that cannot be written is not the server's fault, but nothing can be kept.
        outcome.failure = FeedFailure::incomplete;
        co_return outcome;
    }

    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        network.get(requestFor(request, conditional)));
    QNetworkReply* raw = reply.get();
    // Owns the connections below, so none outlives this call.
    QObject scope;
    const qint64 maxBytes = request.maxBytes;
    // The reason is recorded before abort(), which can emit the reply's signals at once. The first
    // reason stands if a later check fires as well.
    auto abortFor = [raw, transfer](FeedFailure failure) {
        if (!transfer->abortedFor)
            transfer->abortedFor = failure;
        raw->abort();
    };
    const int maxRedirects = request.maxRedirects;
    // The target is judged before it is counted. With a limit of 5, the fifth redirect is still
    // allowed and the sixth aborts, while the limit given to Qt is 6. A redirect that is neither
    // allowed nor aborted would leave the reply waiting.
    QObject::connect(raw, &QNetworkReply::redirected, &scope,
                     [raw, transfer, abortFor, maxRedirects](const QUrl& target) {
                         if (!FeedAddress::allowsRedirectTo(target))
                             abortFor(FeedFailure::refused);
                         else if (++transfer->redirects > maxRedirects)
                             abortFor(FeedFailure::tooManyRedirects);
                         else
                             Q_EMIT raw->redirectAllowed();
                     });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &scope, [raw, abortFor, maxBytes] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        // A compressed body's length says nothing of what it unpacks to; the count below does.
        if (raw->rawHeader("Content-Encoding").isEmpty() && length.isValid() &&
            length.toLongLong() > maxBytes)
            abortFor(FeedFailure::tooLarge);
    });
    QObject::connect(raw, &QNetworkReply::readyRead, &scope, [raw, transfer, abortFor, maxBytes] {
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Redirect and error pages are drained and dropped, so they reach neither the copy nor the
        // calendar check; their status decides instead.
        if (status < 200 || status >= 300) {
            raw->readAll();
            return;
        }
        while (raw->bytesAvailable() > 0 && !transfer->abortedFor) {
            const QByteArray chunk = raw->read(kChunk);
            transfer->received += chunk.size();
            // Tested before the write, so the temporary file never grows past the limit. A body of
            // exactly maxBytes is still accepted.
            if (transfer->received > maxBytes) {
                abortFor(FeedFailure::tooLarge);
                return;
            }
            transfer->check.feed(chunk);
            // Gives up as soon as the text cannot become a calendar, instead of downloading the
            // rest of a web page.
            if (!transfer->check.mayBeCalendar()) {
                abortFor(FeedFailure::notACalendar);
                return;
            }
            // The result needs no check here: QSaveFile remembers a failed write and commit() then
            // returns false.
            transfer->copy.write(chunk);
        }
    });

    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &scope,
                     [abortFor] { abortFor(FeedFailure::timedOut); });
    deadline.start(kWholeTransferLimit);

    // Resumes when the reply finishes, whether it succeeded, failed or was aborted by a handler.
    co_await raw;
    deadline.stop();

    outcome.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Comes first because an abort also leaves a cancelled-operation error, which would turn a
    // body that is too large into a time-out.
    if (transfer->abortedFor) {
        outcome.failure = transfer->abortedFor;
    } else if (outcome.status == 304) {
        transfer->copy.cancelWriting();
        // A 304 to a request without validators confirms no copy, so it is treated as a server
        // error.
        if (conditional) {
            outcome.kind = Outcome::Kind::unchanged;
            outcome.etag = raw->rawHeader("ETag");
            outcome.lastModified = raw->rawHeader("Last-Modified");
            co_return outcome;
        }
        outcome.failure = FeedFailure::serverError;
    } else if (raw->error() == QNetworkReply::TooManyRedirectsError ||
               raw->error() == QNetworkReply::InsecureRedirectError) {
        // Ahead of the status test, as the status may still be the 3xx of the last redirect, which
        // would read as a server error.
        outcome.failure = failureOfTransport(raw->error(), transfer->received);
    } else if (transfer->redirects > 0 && (outcome.status < 200 || outcome.status >= 300) &&
               outcome.status < 400) {
        // Qt ends some loops (back to an address already visited) with no error and no answer.
        outcome.failure = FeedFailure::tooManyRedirects;
    } else if (outcome.status != 0 && failureOfStatus(outcome.status)) {
        // Qt reports a network error for 4xx and 5xx replies too; the status is the more exact of
        // the two.
        outcome.failure = failureOfStatus(outcome.status);
    } else if (raw->error() != QNetworkReply::NoError) {
        outcome.failure = failureOfTransport(raw->error(), transfer->received);
    } else if (!transfer->check.isWholeCalendar()) {
        // The transfer itself ended well here, so a body that began as a calendar stopped too
        // early, and anything else never was one.
        outcome.failure =
            transfer->check.mayBeCalendar() ? FeedFailure::incomplete : FeedFailure::notACalendar;
    }
    if (outcome.failure) {
        transfer->copy.cancelWriting();
        co_return outcome;
    }
    // Replaces the old copy in one step; earlier write errors, such as a full disk, surface here
    // and leave the old copy in place.
    if (!transfer->copy.commit()) {
        outcome.failure = FeedFailure::incomplete;
        co_return outcome;
    }
    // Each commit puts a new file in place, so the mode has to be set again every time.
    QFile::setPermissions(request.copyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    outcome.kind = Outcome::Kind::changed;
    outcome.etag = raw->rawHeader("ETag");
    outcome.lastModified = raw->rawHeader("Last-Modified");
    outcome.bytes = transfer->received;
    co_return outcome;
}

} // namespace FeedFetch
