#include "server/api/request_size_guard.h"

#include "net/api/server_requests.h"
#include "server/api/api_handler.h"

#include <QObject>
#include <QTcpSocket>

#include <memory>

namespace {

// Headers of any request the desktop or a proxy sends are far smaller.
constexpr qint64 headerAllowance = 65'536;

} // namespace

void RequestSizeGuard::watch(QTcpSocket* socket) {
    struct Count {
        qint64 bytes = 0;
        bool cutOff = false;
    };
    auto count = std::make_shared<Count>();
    // Connected before the HTTP server's own handler, so this sees each chunk before it is read.
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, count] {
        if (count->cutOff) {
            static_cast<void>(socket->readAll());
            return;
        }
        count->bytes += socket->bytesAvailable();
        if (count->bytes <= ApiHandler::maxBodyBytes + headerAllowance)
            return;
        count->cutOff = true;
        static_cast<void>(socket->readAll());
        const QByteArray body =
            ErrorReply{QStringLiteral("body over %1 bytes").arg(ApiHandler::maxBodyBytes)}.encode();
        socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\n"
                      "Connection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [count](qint64) {
        if (!count->cutOff)
            count->bytes = 0;
    });
}
