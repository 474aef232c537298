#include "server/api/api_server.h"

#include "server/api/request_size_guard.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A plain listener that lets the size guard see each connection first.
class GuardedTcpServer final : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        RequestSizeGuard::watch(socket);
        addPendingConnection(socket);
    }
};

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    default:
        return "OTHER";
    }
}

QByteArray header(const QHttpServerRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

// The client a request came from. Behind a proxy on this machine every peer is the loopback
// address, so the proxy's word for the client is taken, and only then.
QString clientOf(const QHttpServerRequest& request) {
    const QHostAddress peer = request.remoteAddress();
    if (peer.isLoopback()) {
        const QList<QByteArray> forwarded = header(request, "X-Forwarded-For").split(',');
        const QString last = QString::fromLatin1(forwarded.last().trimmed());
        if (!last.isEmpty())
            return last;
    }
    return peer.toString();
}

} // namespace

ApiServer::ApiServer(ApiHandler& handler, QObject* parent)
    : QAbstractHttpServer(parent), m_handler(handler) {}

std::optional<QString> ApiServer::listen(const QHostAddress& address, quint16 port,
                                         const std::optional<QSslConfiguration>& tls) {
    if (tls) {
        m_tlsListener = new QSslServer(this);
        m_tlsListener->setSslConfiguration(*tls);
        // The handshake must finish within this time, or a silent client holds a connection.
        m_tlsListener->setHandshakeTimeout(15'000);
        connect(m_tlsListener, &QSslServer::startedEncryptionHandshake, this,
                [](QSslSocket* socket) { RequestSizeGuard::watch(socket); });
        m_listener = m_tlsListener;
    } else {
        m_listener = new GuardedTcpServer(this);
    }
    // Many computers may connect at once; a short queue would make the kernel drop their first
    // attempts, which then wait a second to try again.
    m_listener->setListenBacklogSize(1024);
    if (!m_listener->listen(address, port))
        return m_listener->errorString();
    bind(m_listener);
    return std::nullopt;
}

void ApiServer::setTls(const QSslConfiguration& tls) {
    if (m_tlsListener)
        m_tlsListener->setSslConfiguration(tls);
}

quint16 ApiServer::port() const {
    return m_listener ? m_listener->serverPort() : 0;
}

bool ApiServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const ApiRequest apiRequest{methodName(request.method()), request.url().path(),
                                header(request, "Authorization"), request.body(),
                                clientOf(request)};
    const ApiAnswer answer = m_handler.answer(apiRequest);
    makeResponder(request, socket)
        .write(answer.body, "application/json",
               static_cast<QHttpServerResponder::StatusCode>(answer.status));
    return true;
}

void ApiServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
