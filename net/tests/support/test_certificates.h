#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

// A certificate with its private key, made for one test run.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;

    [[nodiscard]] QByteArray der() const { return certificate.toDer(); }
};

// Makes certificates with the openssl command-line tool (EC P-256 keys, valid for a day). Names
// are DNS names or IP addresses and become the certificate's subject alternative names; the
// first is also its common name. Failures abort the test program: a test without its
// certificates cannot say anything.
namespace TestCertificates {

[[nodiscard]] TestCertificate selfSigned(const QStringList& names);
[[nodiscard]] TestCertificate authority(const QString& commonName);
// A certificate signed by `issuer`; with `isAuthority` it may sign others (an intermediate).
[[nodiscard]] TestCertificate issuedBy(const TestCertificate& issuer, const QStringList& names,
                                       bool isAuthority = false);

} // namespace TestCertificates
