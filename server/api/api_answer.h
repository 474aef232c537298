#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

// One request as the API reads it, apart from the HTTP server that received it.
struct ApiRequest {
    QByteArray method;
    QString path;
    // The Authorization header as sent.
    QByteArray authorization;
    QByteArray body;
    // Who asked: the peer, or the client a proxy on this machine names (X-Forwarded-For).
    QString client;
};

// What the API answers: a status and a compact JSON body.
struct ApiAnswer {
    int status = 200;
    QByteArray body;
};
