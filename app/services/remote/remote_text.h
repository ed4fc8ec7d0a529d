// Text helpers shared by the account-database services.
#pragma once

#include <QString>

#include <exception>

namespace orvo::remote_text {

// A driver error as it may be logged: connection secrets taken out.
[[nodiscard]] QString describe(const std::exception& error);

}  // namespace orvo::remote_text
