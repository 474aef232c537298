#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QSslSocket;

// One HTTP/1.1 request as the test server received it.
struct RecordedRequest {
    QByteArray method;
    // Path and query exactly as sent.
    QByteArray target;
    // Header names in lower case; a repeated header keeps its last value.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;

    [[nodiscard]] bool hasHeader(const QByteArray& name) const {
        return headers.contains(name.toLower());
    }
    [[nodiscard]] QByteArray header(const QByteArray& name) const {
        return headers.value(name.toLower());
    }
};

// What the test server answers.
struct TestResponse {
    enum class Framing {
        // Content-Length, then the body.
        contentLength,
        // No length: the body, then the connection closes.
        closeDelimited,
        // No length and a body that never ends (the bytes of `body` repeated).
        endless,
        // Never answers; the connection stays open.
        never,
    };

    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    Framing framing = Framing::contentLength;

    [[nodiscard]] static TestResponse json(const QByteArray& body, int status = 200);
    [[nodiscard]] static TestResponse json(const QJsonDocument& body, int status = 200);
};

// A real HTTPS server on 127.0.0.1 (port 0) for tests: presents the given certificate chain
// (leaf first), records every request it receives and answers each with the response handler's
// result (200 "{}" until one is set). Runs on the test's event loop.
class HttpsTestServer : public QObject {
    Q_OBJECT
public:
    HttpsTestServer(QList<QSslCertificate> chain, QSslKey key);
    ~HttpsTestServer() override;

    [[nodiscard]] quint16 port() const;
    // https://<host>:<port>/ — the same server under any host name that resolves to 127.0.0.1.
    [[nodiscard]] QUrl url(const QString& host = QStringLiteral("127.0.0.1")) const;
    // "<host>:<port>", the form of a host setting that reaches this server.
    [[nodiscard]] QString authority(const QString& host = QStringLiteral("127.0.0.1")) const;

    void respond(std::function<TestResponse(const RecordedRequest&)> handler);
    void respondWith(const TestResponse& response);

    [[nodiscard]] const QList<RecordedRequest>& requests() const { return m_requests; }
    // TCP connections accepted, whether or not TLS was then agreed.
    [[nodiscard]] int connections() const { return m_connections; }
    // Connections on which TLS was agreed.
    [[nodiscard]] int handshakes() const { return m_handshakes; }

Q_SIGNALS:
    void requestReceived();

private:
    class Listener;
    struct Connection;

    void accept(qintptr descriptor);
    void readFrom(Connection& connection);
    void answer(Connection& connection, const RecordedRequest& request);
    void stream(Connection& connection);

    std::unique_ptr<Listener> m_listener;
    QList<QSslCertificate> m_chain;
    QSslKey m_key;
    std::function<TestResponse(const RecordedRequest&)> m_handler;
    QList<RecordedRequest> m_requests;
    std::vector<std::unique_ptr<Connection>> m_open;
    int m_connections = 0;
    int m_handshakes = 0;
};
