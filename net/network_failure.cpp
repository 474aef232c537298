/*
 * Builds the three kinds of failure and answers questions about them. All fields are always
 * filled, so the kind decides which of them mean anything, and the accessors check it before
 * giving out the error or choosing the text.
 */
#include "net/network_failure.h"

NetworkFailure::NetworkFailure(NetworkError error)
    : NetworkFailure(Kind::networkError, error, QNetworkReply::NoError, QString()) {}

NetworkFailure::NetworkFailure(Kind kind, NetworkError error, QNetworkReply::NetworkError transport,
                               QString text)
    : m_kind(kind), m_error(error), m_transport(transport), m_text(std::move(text)) {}

// The NetworkError here is only a filler that error() hides; keeping it constant lets the
// member-wise comparison of two failures work.
NetworkFailure NetworkFailure::transport(QNetworkReply::NetworkError code, const QString& text) {
    return NetworkFailure(Kind::transport, NetworkError::configuration, code, text);
}

NetworkFailure NetworkFailure::decoding(const QString& text) {
    return NetworkFailure(Kind::decoding, NetworkError::configuration, QNetworkReply::NoError,
                          text);
}

// The result still equals plain NetworkError::rejected, whatever the status, but two failures with
// different statuses are unequal.
NetworkFailure NetworkFailure::rejected(int httpStatus) {
    NetworkFailure failure(NetworkError::rejected);
    failure.m_httpStatus = httpStatus;
    return failure;
}

std::optional<int> NetworkFailure::httpStatus() const {
    if (m_httpStatus == 0)
        return std::nullopt;
    return m_httpStatus;
}

std::optional<NetworkError> NetworkFailure::error() const {
    if (m_kind != Kind::networkError)
        return std::nullopt;
    return m_error;
}

QString NetworkFailure::text() const {
    if (m_kind != Kind::networkError)
        return m_text;
    switch (m_error) {
    case NetworkError::configuration:
        return QStringLiteral("No usable address or credentials are configured.");
    case NetworkError::rejected:
        return QStringLiteral("The reply was refused.");
    case NetworkError::invalidResponse:
        return QStringLiteral("The reply did not report success.");
    }
    return QString();
}

// Without the kind check, a timeout would equal `configuration`, its filler value.
bool NetworkFailure::operator==(NetworkError error) const {
    return m_kind == Kind::networkError && m_error == error;
}
