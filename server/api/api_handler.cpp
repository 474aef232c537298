/*
 * Takes a request through two stages: answer() applies the throttle and checks the token, then
 * act() finds the endpoint, checks method and size, decodes the body and carries the request out.
 * The account comes from the token's entry, not from the path or the body. Changes are stored
 * before the actions object is told of them, so the scheduler is asked to look again only once the
 * new data is saved. A failed check returns at once with an error reply.
 */
#include "server/api/api_handler.h"

#include "net/api/server_endpoint.h"
#include "net/api/server_replies.h"
#include "net/api/server_requests.h"

#include <cmath>

namespace {

ApiAnswer error(int status, QString text) {
    // One line, whatever a decoder's text held.
    text.replace(u'\n', u' ');
    return ApiAnswer{status, ErrorReply{text}.encode()};
}

ApiAnswer ok() {
    return ApiAnswer{200, OKResponse{true}.encode()};
}

ApiAnswer storageFailed() {
    return error(500, QStringLiteral("the server could not store the request"));
}

} // namespace

ApiAnswer ApiHandler::answer(const ApiRequest& request) {
    const double now = m_clock.now();
    // Checked before the token, so even a valid token is refused while the pause lasts. The time
    // left is rounded up: 0.2 s is announced as 1 s, not 0.
    if (const double pause = m_throttle.pauseLeft(request.client, now); pause > 0)
        return error(
            429,
            QStringLiteral("too many failed attempts; try again in %1 s").arg(std::ceil(pause)));

    const QByteArray prefix = QByteArrayLiteral("Bearer ");
    std::optional<ServerStore::TokenEntry> client;
    if (request.authorization.startsWith(prefix))
        client =
            m_store.authenticate(QString::fromUtf8(request.authorization.sliced(prefix.size())));
    // A missing header, another scheme and an unknown token all end here with the same answer, and
    // each counts as a failed attempt.
    if (!client) {
        m_throttle.failed(request.client, now);
        return error(401, QStringLiteral("unauthorized"));
    }
    // Authentication alone counts as success for the throttle, even if act() then answers with an
    // error.
    m_throttle.succeeded(request.client);
    return act(request, *client);
}

ApiAnswer ApiHandler::act(const ApiRequest& request, const ServerStore::TokenEntry& client) {
    QString path = request.path;
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    const std::optional<ServerEndpoint> endpoint = ServerEndpoints::fromPath(path);
    if (!endpoint)
        return error(404, QStringLiteral("no such endpoint"));
    // The expected method depends on the endpoint, so an unknown path has to be turned away first.
    const bool post = ServerEndpoints::takesBody(*endpoint);
    if (request.method != (post ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET")))
        return error(405, post ? QStringLiteral("method not allowed: use POST")
                               : QStringLiteral("method not allowed: use GET"));
    // Keeps oversized bodies from the decoders below; exactly 8,000,000 bytes still passes.
    if (request.body.size() > maxBodyBytes)
        return error(413, QStringLiteral("body over %1 bytes").arg(maxBodyBytes));

    const QString& account = client.account;
    switch (*endpoint) {
    case ServerEndpoint::state:
        return state(account);
    case ServerEndpoint::snapshot: {
        auto snapshot = SnapshotRequest::decode(request.body);
        if (!snapshot)
            return error(400, snapshot.error());
        if (!m_store.saveSnapshot(client, snapshot.value().events, m_clock.now()))
            return storageFailed();
        m_actions.scheduleChanged(account);
        return ok();
    }
    case ServerEndpoint::ack: {
        auto ack = AckRequest::decode(request.body);
        if (!ack)
            return error(400, ack.error());
        const QString& id = ack.value().id;
        // The acknowledgment is stored with the latest end among the meetings sharing this id, but
        // no earlier than now. At 1000, entries ending at 900 and 1600 give 1600; an id not in the
        // schedule gives 1000.
        double ends = m_clock.now();
        for (const Meeting& meeting : m_store.schedule(account)) {
            if (meeting.id == id)
                ends = std::max(ends, meeting.end);
        }
        // Reminders are finished only once the acknowledgment is stored, and if either call fails
        // the scheduler is not notified.
        if (!m_store.acknowledge(account, id, ends) || !m_store.finishReminders(account, id))
            return storageFailed();
        m_actions.scheduleChanged(account);
        m_actions.acknowledgedByComputer(account, id);
        return ok();
    }
    case ServerEndpoint::test: {
        auto test = TestRequest::decode(request.body);
        if (!test)
            return error(400, test.error());
        // The client can mend missing credentials through the pushover endpoint, so this is a
        // conflict and not a server error.
        if (!m_actions.sendTest(account))
            return error(409, QStringLiteral("no Pushover credentials: hand them over first"));
        return ok();
    }
    case ServerEndpoint::pushover: {
        auto handOver = PushoverHandOver::decode(request.body);
        if (!handOver)
            return error(400, handOver.error());
        if (!m_store.savePushover(account, {handOver.value().user, handOver.value().token}))
            return storageFailed();
        m_actions.scheduleChanged(account);
        return ok();
    }
    }
    // Each case above returns, so only an endpoint value without a case gets here.
    return error(404, QStringLiteral("no such endpoint"));
}

ApiAnswer ApiHandler::state(const QString& account) {
    const double now = m_clock.now();
    ServerState reply;
    reply.events = m_store.schedule(account);
    reply.acknowledged = m_store.acknowledged(account, now);
    ServerHealth& health = reply.health;
    health.configured = m_store.pushover(account).has_value();
    // The list is not limited to one account, so entries of other accounts must be skipped here.
    for (const ServerStore::SourceEntry& source : m_store.sources()) {
        if (source.account == account) {
            health.sources.insert(source.name, source.status);
            health.directSources += 1;
        }
    }
    // Without a snapshot the age keeps its default. Otherwise it is in whole seconds, rounded
    // down: 100.9 against 98.2 gives 2. The lower bound of zero covers a snapshot time ahead of
    // the clock.
    if (const auto newest = m_store.newestSnapshot(account))
        health.snapshotAge = std::max(0.0, std::floor(now - *newest));
    health.delivery = m_store.delivery(account);
    health.scheduler = m_actions.schedulerHealthy();
    return ApiAnswer{200, reply.encode()};
}
