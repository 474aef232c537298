/*
 * Creates random tokens, turns a token into its digest and compares byte strings without stopping
 * at the first difference.
 */
#include "server/store/access_token.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace AccessToken {

QString generate() {
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()),
                           static_cast<qsizetype>(sizeof(words)));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray hash(const QString& token) {
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b) {
    // The lengths must match first, since the loop reads both arrays up to the size of a.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // A bit once set stays set, so a mismatch in the first byte still shows after the last.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace AccessToken
