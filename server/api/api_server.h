#pragma once

#include "server/api/api_handler.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QString>

#include <optional>

class QSslServer;
class QTcpServer;

// The API over HTTP: over TLS with the given certificate, or in plain HTTP on a loopback address
// for a reverse proxy in front. Every request goes to the ApiHandler; nothing else is served.
class ApiServer final : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit ApiServer(ApiHandler& handler, QObject* parent = nullptr);

    // Starts listening; the reason on failure (the port in use, an address not on this machine).
    [[nodiscard]] std::optional<QString> listen(const QHostAddress& address, quint16 port,
                                                const std::optional<QSslConfiguration>& tls);
    // The certificate for connections from now on (connections already open keep theirs).
    void setTls(const QSslConfiguration& tls);
    [[nodiscard]] quint16 port() const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    ApiHandler& m_handler;
    QTcpServer* m_listener = nullptr;
    QSslServer* m_tlsListener = nullptr;
};
