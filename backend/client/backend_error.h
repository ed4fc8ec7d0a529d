// A failed call to the hosted backend, kept as the server sent it: HTTP
// status, machine code and message. Callers decide by `code` (a unique
// violation is "23505"), never by the message text. A transport failure
// (no answer at all) has status 0 and the network error's text.
#pragma once

#include <QByteArray>
#include <QString>

namespace orvo::backend {

struct BackendError {
    int status = 0;
    QString code;
    QString message;
    QString details;
    QString hint;

    [[nodiscard]] bool isTransport() const { return status == 0; }
    [[nodiscard]] bool isUniqueViolation() const { return code == QLatin1String("23505"); }
    [[nodiscard]] bool isAuthFailure() const { return status == 401 || status == 403; }

    // Reads the error bodies of the REST, auth and storage services; a body of
    // another shape keeps the status and the raw text as its message.
    [[nodiscard]] static BackendError fromReply(int status, const QByteArray& body);
    [[nodiscard]] static BackendError transport(const QString& message);
};

}  // namespace orvo::backend
