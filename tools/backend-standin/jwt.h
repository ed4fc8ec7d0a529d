// HS256 JSON web tokens as the hosted service signs them: the API keys (role
// anon or service_role) and the users' access tokens.
#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace orvo::standin {

class Jwt {
public:
    explicit Jwt(QByteArray secret) : secret_(std::move(secret)) {}

    [[nodiscard]] QByteArray sign(const QJsonObject& claims) const;

    enum class Failure { Malformed, BadSignature, Expired };
    struct Verified {
        std::optional<QJsonObject> claims;
        Failure failure = Failure::Malformed;
    };
    // Checks the signature, the algorithm and the expiry (`now` in seconds);
    // a token without a numeric `exp` is malformed.
    [[nodiscard]] Verified verify(const QByteArray& token, qint64 now) const;

private:
    QByteArray secret_;
};

}  // namespace orvo::standin
