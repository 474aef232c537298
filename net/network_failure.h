#pragma once

#include "net/network_error.h"

#include <QNetworkReply>
#include <QString>

#include <optional>

// Why a request to the server or to Pushover failed: one of the clients' own NetworkError cases,
// or a failure of the platform passed through as it was reported (a transport failure with Qt's
// error code and text, or a reply that did not decode, with the decoder's text). The texts never
// contain a credential.
class NetworkFailure {
public:
    enum class Kind { networkError, transport, decoding };

    // Implicit, so a NetworkError stands wherever a failure is expected.
    NetworkFailure(NetworkError error);

    [[nodiscard]] static NetworkFailure transport(QNetworkReply::NetworkError code,
                                                  const QString& text);
    [[nodiscard]] static NetworkFailure decoding(const QString& text);
    // `rejected` for a reply whose status was not 2xx, keeping that status.
    [[nodiscard]] static NetworkFailure rejected(int httpStatus);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The clients' own error; absent for platform failures.
    [[nodiscard]] std::optional<NetworkError> error() const;
    // Qt's code for a transport failure; NoError for every other kind.
    [[nodiscard]] QNetworkReply::NetworkError transportError() const { return m_transport; }
    // The platform's text for transport and decoding failures, a short fixed phrase for the
    // clients' own errors. For developers and logs of tests; callers choose what users read.
    [[nodiscard]] QString text() const;
    // The status of a reply refused for its status; absent for every other failure.
    [[nodiscard]] std::optional<int> httpStatus() const;

    [[nodiscard]] bool operator==(const NetworkFailure& other) const = default;
    [[nodiscard]] bool operator==(NetworkError error) const;

private:
    NetworkFailure(Kind kind, NetworkError error, QNetworkReply::NetworkError transport,
                   QString text);

    Kind m_kind;
    NetworkError m_error;
    QNetworkReply::NetworkError m_transport;
    QString m_text;
    // 0 when no refused reply's status is known.
    int m_httpStatus = 0;
};
