// The outcome of a sign-in or password change that screens show: success, or
// failure with the text for the user. Value type.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

struct LoginResult {
    bool success = false;
    std::optional<QString> message;

    [[nodiscard]] static LoginResult succeeded() { return {true, std::nullopt}; }
    [[nodiscard]] static LoginResult failure(QString message) { return {false, std::move(message)}; }
};

}  // namespace orvo
