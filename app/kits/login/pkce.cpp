/*
 * Creates the random verifier and state for a sign-in and derives the challenge from the verifier.
 */
#include "pkce.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>

namespace quilta {

namespace {

constexpr auto kB64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Unpadded base64url turns 32 bytes into 43 characters and 24 bytes into 32.
QString randomText(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    auto* gen = QRandomGenerator::system();  // the operating system's secure source
    for (int i = 0; i < bytes; ++i) raw[i] = char(gen->bounded(256));
    return QString::fromLatin1(raw.toBase64(kB64Url));
}

}  // namespace

VarenoPkce VarenoPkce::create() { return VarenoPkce(randomText(32), randomText(24)); }

QString VarenoPkce::challengeOf(const QString& verifier) {
    // The hash covers the verifier's text, not the random bytes it was encoded from.
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(kB64Url));
}

QString VarenoPkce::challenge() const { return challengeOf(verifier_); }

}  // namespace quilta
