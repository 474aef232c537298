/*
 * Drives the openssl program to create a key and a certificate, then loads both PEM files into Qt
 * objects. The public functions differ only in what they hand to make(): without an issuer one
 * openssl call yields a self-signed certificate, with an issuer a signing request comes first and
 * the issuer's key then signs it. The files live in a temporary folder that goes away when make()
 * returns, so a result exists in memory only. A step that fails ends in giveUp(), which is why
 * callers get no error to check.
 */
#include "test_certificates.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Does not return, so code after a failed check can rely on that check having passed.
[[noreturn]] void giveUp(const QString& why) {
    std::fprintf(stderr, "test certificates: %s\n", qPrintable(why));
    std::abort();
}

void run(const QStringList& arguments) {
    QProcess openssl;
    // Puts openssl's error output into the same stream, so the one readAll() below carries it into
    // the failure message.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // waitForFinished() is also false when the program could not be started, so a missing openssl
    // ends up here as well as one that runs over a minute.
    if (!openssl.waitForFinished(60'000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0)
        giveUp(QStringLiteral("openssl %1 failed: %2")
                   .arg(arguments.join(u' '), QString::fromLocal8Bit(openssl.readAll())));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        giveUp(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

// The file is flushed and closed when this returns, so openssl sees the full content; a short
// write counts as a failure.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        giveUp(QStringLiteral("cannot write %1").arg(path));
}

bool isAddress(const QString& name) {
    return !name.isEmpty() && (name.front().isDigit() || name.contains(u':'));
}

// An openssl configuration naming the subject and the extensions of one certificate.
QByteArray configuration(const QStringList& names, bool isAuthority, bool hasIssuer) {
    QStringList alternatives;
    for (const QString& name : names)
        alternatives.append((isAddress(name) ? QStringLiteral("IP:") : QStringLiteral("DNS:")) +
                            name);
    // With prompt = no, openssl takes the subject from [dn] instead of asking for it. The [ext]
    // section is the one make() selects with -extensions on both of its paths.
    QByteArray text = "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = " +
                      names.value(0, QStringLiteral("test")).toUtf8() + "\n[ext]\n";
    text += "subjectKeyIdentifier = hash\n";
    if (hasIssuer)
        text += "authorityKeyIdentifier = keyid\n";
    if (isAuthority) {
        text += "basicConstraints = critical, CA:TRUE\n";
        text += "keyUsage = critical, keyCertSign, cRLSign, digitalSignature\n";
    } else {
        text += "basicConstraints = critical, CA:FALSE\n";
        text += "keyUsage = critical, digitalSignature, keyEncipherment\n";
        text += "extendedKeyUsage = serverAuth\n";
    }
    if (!isAuthority && !alternatives.isEmpty())
        text += "subjectAltName = " + alternatives.join(u',').toUtf8() + "\n";
    return text;
}

// The shift clears the top bit, so the number fits eight bytes as a positive DER integer; padding
// makes 1 come out as 0x0000000000000001. Random serials tell certificates of one issuer apart
// without a counter kept between calls.
QString serial() {
    return QStringLiteral("0x%1").arg(QRandomGenerator::global()->generate64() >> 1, 16, 16,
                                      QLatin1Char('0'));
}

TestCertificate load(const QString& certificatePath, const QString& keyPath) {
    TestCertificate result{QSslCertificate(readFile(certificatePath), QSsl::Pem),
                           QSslKey(readFile(keyPath), QSsl::Ec, QSsl::Pem)};
    // Qt reports unreadable PEM data by a null object, not by an error. The key is parsed as EC,
    // so this must stay in step with the key type make() asks for.
    if (result.certificate.isNull() || result.key.isNull())
        giveUp(QStringLiteral("openssl made a certificate Qt cannot read"));
    return result;
}

TestCertificate make(const QStringList& names, bool isAuthority, const TestCertificate* issuer) {
    QTemporaryDir folder;
    if (!folder.isValid())
        giveUp(QStringLiteral("no temporary folder"));
    const QString config = folder.filePath(QStringLiteral("openssl.cnf"));
    const QString key = folder.filePath(QStringLiteral("key.pem"));
    const QString certificate = folder.filePath(QStringLiteral("certificate.pem"));
    writeFile(config, configuration(names, isAuthority, issuer != nullptr));
    // Used on both paths, so each certificate gets a fresh key. -nodes leaves the key file
    // unencrypted: openssl asks for no passphrase and load() needs none.
    const QStringList newKey{QStringLiteral("-newkey"),
                             QStringLiteral("ec"),
                             QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:P-256"),
                             QStringLiteral("-nodes"),
                             QStringLiteral("-keyout"),
                             key,
                             QStringLiteral("-config"),
                             config};
    if (!issuer) {
        run(QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-days"),
                        QStringLiteral("1"), QStringLiteral("-set_serial"), serial(),
                        QStringLiteral("-extensions"), QStringLiteral("ext"),
                        QStringLiteral("-out"), certificate} +
            newKey);
        return load(certificate, key);
    }
    const QString request = folder.filePath(QStringLiteral("request.csr"));
    const QString issuerCertificate = folder.filePath(QStringLiteral("issuer.pem"));
    const QString issuerKey = folder.filePath(QStringLiteral("issuer-key.pem"));
    // The issuer's own files went away with the folder of the call that made it, so its
    // certificate and key are written out again for openssl to read.
    writeFile(issuerCertificate, issuer->certificate.toPem());
    writeFile(issuerKey, issuer->key.toPem());
    run(QStringList{QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-out"),
                    request} +
        newKey);
    // By default x509 -req does not copy extensions from the request, so the configuration has to
    // be given again through -extfile; the subject does come from the request.
    run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
         QStringLiteral("-CA"), issuerCertificate, QStringLiteral("-CAkey"), issuerKey,
         QStringLiteral("-set_serial"), serial(), QStringLiteral("-days"), QStringLiteral("1"),
         QStringLiteral("-extfile"), config, QStringLiteral("-extensions"), QStringLiteral("ext"),
         QStringLiteral("-out"), certificate});
    return load(certificate, key);
}

} // namespace

TestCertificate TestCertificates::selfSigned(const QStringList& names) {
    return make(names, false, nullptr);
}

TestCertificate TestCertificates::authority(const QString& commonName) {
    return make({commonName}, true, nullptr);
}

// A chain is built by passing each result on as the next issuer: authority(), then issuedBy() with
// isAuthority set, then issuedBy() for the leaf.
TestCertificate TestCertificates::issuedBy(const TestCertificate& issuer, const QStringList& names,
                                           bool isAuthority) {
    return make(names, isAuthority, &issuer);
}
