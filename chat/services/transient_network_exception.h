// A backend read that failed because this client is offline or the host is
// unreachable: the send paths leave the message "sending" for a retry on
// reconnect instead of failing it. Answers carry it as their error text.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace orvo::chat {

class TransientNetworkException : public std::exception {
public:
    explicit TransientNetworkException(QString operation, std::optional<QString> detail = std::nullopt)
        : operation_(std::move(operation)), detail_(std::move(detail)), what_(toString().toUtf8())
    {
    }

    [[nodiscard]] const QString& operation() const { return operation_; }
    [[nodiscard]] const std::optional<QString>& detail() const { return detail_; }
    [[nodiscard]] QString toString() const
    {
        return detail_ ? QStringLiteral("TransientNetworkException(%1: %2)").arg(operation_, *detail_)
                       : QStringLiteral("TransientNetworkException(%1)").arg(operation_);
    }
    [[nodiscard]] const char* what() const noexcept override { return what_.constData(); }

    // Whether an answer's error text is this exception's text form.
    [[nodiscard]] static bool isTransientText(const QString& error)
    {
        return error.startsWith(QLatin1String("TransientNetworkException("));
    }

    // This client's own network failures (the transport's texts) and the
    // query wrapper's open circuit.
    [[nodiscard]] static bool isOfflineLikeError(const std::optional<QString>& error)
    {
        if (!error) return false;
        static const QStringList kMarks{QStringLiteral("Host not found"), QStringLiteral("Failed host lookup"),
                                        QStringLiteral("No address associated"), QStringLiteral("Connection refused"),
                                        QStringLiteral("Connection closed"), QStringLiteral("Connection reset"),
                                        QStringLiteral("closed by the remote host"),
                                        QStringLiteral("Network is unreachable"), QStringLiteral("Query timeout after"),
                                        QStringLiteral("Socket operation timed out"),
                                        QStringLiteral("circuit open: host unreachable")};
        for (const QString& mark : kMarks)
            if (error->contains(mark)) return true;
        // The transport names the host: "Host db.example.com not found".
        static const QRegularExpression kHostNotFound(QStringLiteral("\\bHost \\S+ not found"));
        return kHostNotFound.match(*error).hasMatch();
    }

private:
    QString operation_;
    std::optional<QString> detail_;
    QByteArray what_;
};

}  // namespace orvo::chat
