// A business rule refused an operation; what() is the English message the
// page shows in its snackbar.
#pragma once

#include <QString>

#include <stdexcept>

namespace orvo {

class BusinessRuleError : public std::runtime_error {
public:
    explicit BusinessRuleError(const QString& message) : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString message() const { return QString::fromStdString(what()); }
};

}  // namespace orvo
