// The answer of a password change: success, or failure with the text shown
// to the user. Value type.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

struct ChangePasswordResult {
    bool success = false;
    std::optional<QString> error;

    [[nodiscard]] static ChangePasswordResult succeeded() { return {true, std::nullopt}; }
    [[nodiscard]] static ChangePasswordResult failure(QString error) { return {false, std::move(error)}; }
};

}  // namespace orvo
