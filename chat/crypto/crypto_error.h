// The failure of a chat encryption step, carrying the English message callers
// log and show. Any thread.
#pragma once

#include <QString>

#include <stdexcept>

namespace orvo::chat {

class CryptoError : public std::runtime_error {
public:
    explicit CryptoError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    [[nodiscard]] const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace orvo::chat
