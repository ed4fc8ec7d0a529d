/*
 * Signs and checks compact tokens of the form header.body.signature, each part Base64url without
 * padding. Both directions go through the same HMAC-SHA256 helper and the one secret held by the
 * object, so a token verifies only against the secret that signed it. A failed check returns no
 * claims, with the failure left at its default, Malformed, unless a later step sets a more exact
 * one.
 */
#include "tools/backend-standin/jwt.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

#include <openssl/crypto.h>

namespace orvo::standin {

namespace {
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray mac(const QByteArray& secret, const QByteArray& data)
{
    return QMessageAuthenticationCode::hash(data, secret, QCryptographicHash::Sha256);
}
}  // namespace

QByteArray Jwt::sign(const QJsonObject& claims) const
{
    const QByteArray header = QByteArrayLiteral(R"({"alg":"HS256","typ":"JWT"})").toBase64(kBase64Url);
    const QByteArray body = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
    const QByteArray input = header + '.' + body;
    return input + '.' + mac(secret_, input).toBase64(kBase64Url);
}

Jwt::Verified Jwt::verify(const QByteArray& token, qint64 now) const
{
    Verified out;
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3 || token.size() > 16384) return out;
    const auto decode = [](const QByteArray& part) {
        return QByteArray::fromBase64Encoding(part, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    };
    const auto header = decode(parts[0]);
    const auto body = decode(parts[1]);
    const auto signature = decode(parts[2]);
    if (!header || !body || !signature) return out;
    const QJsonObject head = QJsonDocument::fromJson(*header).object();
    // The algorithm must be exactly HS256, so a header cannot choose another way of checking.
    if (head.value(QStringLiteral("alg")).toString() != QStringLiteral("HS256")) return out;
    const QJsonDocument claims = QJsonDocument::fromJson(*body);
    if (!claims.isObject()) return out;
    // The MAC covers the encoded parts as received; encoding the parsed JSON again could change
    // key order or spacing.
    const QByteArray expected = mac(secret_, parts[0] + '.' + parts[1]);
    // CRYPTO_memcmp needs equal lengths, hence the size test first; its time does not depend on
    // where the bytes differ.
    if (signature.decoded.size() != expected.size() ||
        CRYPTO_memcmp(signature.decoded.constData(), expected.constData(), size_t(expected.size())) != 0) {
        out.failure = Failure::BadSignature;
        return out;
    }
    // A token without a numeric expiry is refused: it would never expire.
    const QJsonValue exp = claims.object().value(QStringLiteral("exp"));
    if (!exp.isDouble()) return out;
    // A token is already expired in the second named by exp: with exp 1000 it passes at 999 and
    // fails at 1000.
    if (qint64(exp.toDouble()) <= now) {
        out.failure = Failure::Expired;
        return out;
    }
    out.claims = claims.object();
    return out;
}

}  // namespace orvo::standin
