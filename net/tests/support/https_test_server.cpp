#include "https_test_server.h"

#include <QSslConfiguration>
#include <QSslSocket>

namespace {

// How far ahead of the peer an endless body may run: enough to keep the connection busy, little
// enough that a test's memory stays flat.
constexpr qint64 streamAhead = qint64{256} * 1024;

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

class HttpsTestServer::Listener : public QTcpServer {
public:
    explicit Listener(HttpsTestServer& owner) : m_owner(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_owner.accept(descriptor); }

private:
    HttpsTestServer& m_owner;
};

struct HttpsTestServer::Connection {
    QSslSocket* socket = nullptr;
    QByteArray received;
    // The repeated body of an endless reply, once it started.
    QByteArray streaming;
};

TestResponse TestResponse::json(const QByteArray& body, int status) {
    return TestResponse{
        status, body, {{"Content-Type", "application/json"}}, Framing::contentLength};
}

TestResponse TestResponse::json(const QJsonDocument& body, int status) {
    return json(body.toJson(QJsonDocument::Compact), status);
}

HttpsTestServer::HttpsTestServer(QList<QSslCertificate> chain, QSslKey key)
    : m_listener(std::make_unique<Listener>(*this)), m_chain(std::move(chain)),
      m_key(std::move(key)) {
    respondWith(TestResponse::json(QByteArray("{}")));
    if (!m_listener->listen(QHostAddress::LocalHost, 0))
        qFatal("test server cannot listen: %s", qPrintable(m_listener->errorString()));
}

HttpsTestServer::~HttpsTestServer() {
    m_listener->close();
    for (const auto& connection : m_open)
        delete connection->socket;
}

quint16 HttpsTestServer::port() const {
    return m_listener->serverPort();
}

QUrl HttpsTestServer::url(const QString& host) const {
    return QUrl(QStringLiteral("https://%1/").arg(authority(host)));
}

QString HttpsTestServer::authority(const QString& host) const {
    return QStringLiteral("%1:%2").arg(host).arg(port());
}

void HttpsTestServer::respond(std::function<TestResponse(const RecordedRequest&)> handler) {
    m_handler = std::move(handler);
}

void HttpsTestServer::respondWith(const TestResponse& response) {
    respond([response](const RecordedRequest&) { return response; });
}

void HttpsTestServer::accept(qintptr descriptor) {
    ++m_connections;
    auto connection = std::make_unique<Connection>();
    Connection* const state = connection.get();
    auto* socket = new QSslSocket(this);
    state->socket = socket;
    m_open.push_back(std::move(connection));
    if (!socket->setSocketDescriptor(descriptor))
        return;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(m_chain);
    configuration.setPrivateKey(m_key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->setSslConfiguration(configuration);
    connect(socket, &QSslSocket::encrypted, this, [this] { ++m_handshakes; });
    connect(socket, &QSslSocket::readyRead, this, [this, state] { readFrom(*state); });
    // Plain bytes count as written once encrypted; the encrypted ones once they left.
    connect(socket, &QSslSocket::bytesWritten, this, [this, state] { stream(*state); });
    connect(socket, &QSslSocket::encryptedBytesWritten, this, [this, state] { stream(*state); });
    socket->startServerEncryption();
}

void HttpsTestServer::readFrom(Connection& connection) {
    connection.received += connection.socket->readAll();
    for (;;) {
        const qsizetype headerEnd = connection.received.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        RecordedRequest request;
        const QList<QByteArray> lines = connection.received.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (connection.received.size() < headerEnd + 4 + length)
            return;
        request.body = connection.received.mid(headerEnd + 4, length);
        connection.received.remove(0, headerEnd + 4 + length);
        m_requests.append(request);
        Q_EMIT requestReceived();
        answer(connection, request);
    }
}

void HttpsTestServer::answer(Connection& connection, const RecordedRequest& request) {
    const TestResponse response = m_handler(request);
    if (response.framing == TestResponse::Framing::never)
        return;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (response.framing == TestResponse::Framing::contentLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    else
        head += "Connection: close\r\n";
    head += "\r\n";
    QSslSocket* const socket = connection.socket;
    socket->write(head);
    switch (response.framing) {
    case TestResponse::Framing::contentLength:
        socket->write(response.body);
        break;
    case TestResponse::Framing::closeDelimited:
        socket->write(response.body);
        socket->disconnectFromHost();
        break;
    case TestResponse::Framing::endless:
        connection.streaming =
            response.body.isEmpty() ? QByteArray(qsizetype{64} * 1024, ' ') : response.body;
        stream(connection);
        break;
    case TestResponse::Framing::never:
        break;
    }
}

void HttpsTestServer::stream(Connection& connection) {
    QSslSocket* const socket = connection.socket;
    if (connection.streaming.isEmpty() || socket->state() != QAbstractSocket::ConnectedState)
        return;
    while (socket->bytesToWrite() + socket->encryptedBytesToWrite() < streamAhead)
        socket->write(connection.streaming);
}
