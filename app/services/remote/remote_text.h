// Text helpers shared by the account-database services.
#pragma once

#include <QString>
#include <QVariant>

#include <exception>

namespace pqxx {
class field;
}

namespace orvo::remote_text {

// A driver error as it may be logged: connection secrets taken out.
[[nodiscard]] QString describe(const std::exception& error);

// A key as the server answers it, as text: a number stays a number; NULL is
// an empty value.
[[nodiscard]] QVariant keyValue(const pqxx::field& field);

}  // namespace orvo::remote_text
