// Small value helpers the recruiting and onboarding services share: typed
// text kept trimmed or dropped when blank, and optional values bound as SQL
// NULL. Any thread.
#pragma once

#include "base/sqlite/sql_value.h"

#include <QString>

#include <optional>

namespace orvo::recruiting {

[[nodiscard]] inline std::optional<QString> trimmedOrNone(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    return text->trimmed();
}

template <class T>
[[nodiscard]] sql::SqlValue orNull(const std::optional<T>& value)
{
    return value ? sql::SqlValue(*value) : sql::SqlValue();
}

}  // namespace orvo::recruiting
