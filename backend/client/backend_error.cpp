/*
 * Turns a failed call into one BackendError, from the HTTP status and body or from a network
 * error's text.
 */
#include "backend/client/backend_error.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvo::backend {

namespace {
// Numbers become digits, so a code of 400 reads "400". A missing key, null, bool, array or object
// gives an empty string.
QString textOf(const QJsonValue& value)
{
    if (value.isString()) return value.toString();
    if (value.isDouble()) return QString::number(value.toInteger());
    return {};
}
}  // namespace

BackendError BackendError::fromReply(int status, const QByteArray& body)
{
    BackendError error;
    error.status = status;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    // Text that is not JSON, a JSON array and an empty object all end here, with at most 500 bytes
    // kept.
    if (object.isEmpty()) {
        error.message = QString::fromUtf8(body.left(500)).trimmed();
        return error;
    }
    // Auth answers carry "error_code" and "msg" (their "code" is the HTTP
    // status); storage answers carry "error" and "statusCode".
    if (object.contains(QStringLiteral("error_code"))) error.code = textOf(object.value(QStringLiteral("error_code")));
    else if (object.contains(QStringLiteral("code"))) error.code = textOf(object.value(QStringLiteral("code")));
    else error.code = textOf(object.value(QStringLiteral("error")));
    // The first non-empty text wins: "error" = "invalid_grant" with "error_description" = "Bad
    // login" gives that code and the message "Bad login".
    for (const char* key : {"message", "msg", "error_description", "error"}) {
        error.message = textOf(object.value(QLatin1String(key)));
        if (!error.message.isEmpty()) break;
    }
    error.details = textOf(object.value(QStringLiteral("details")));
    error.hint = textOf(object.value(QStringLiteral("hint")));
    return error;
}

BackendError BackendError::transport(const QString& message)
{
    BackendError error;
    error.message = message;
    return error;
}

}  // namespace orvo::backend
