#pragma once

#include "https_test_server.h"
#include "test_certificates.h"

#include <QTemporaryDir>

#include <memory>

// A real HTTPS server on 127.0.0.1 with a certificate made for the run and issued by an
// authority this test program trusts like a public one, so feeds pass ordinary validation.
struct FeedTestServer {
    FeedTestServer();

    [[nodiscard]] QUrl url(const QString& path) const;

    std::unique_ptr<HttpsTestServer> server;
};

// A response carrying an iCalendar body.
[[nodiscard]] TestResponse calendarResponse(const QByteArray& body,
                                            QList<std::pair<QByteArray, QByteArray>> headers = {});
