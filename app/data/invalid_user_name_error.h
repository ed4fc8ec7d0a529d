// A user name that cannot become part of a database file name (empty, a path,
// characters no file name may hold). Raised before any file is touched.
#pragma once

#include <QString>

#include <stdexcept>

namespace orvo {

class InvalidUserNameError : public std::invalid_argument {
public:
    explicit InvalidUserNameError(const QString& message) : std::invalid_argument(message.toStdString()) {}
};

}  // namespace orvo
