// The text form of date-times in the chat database: UTC as
// "YYYY-MM-DDTHH:MM:SS.mmmZ" (three more digits when there are microseconds),
// local time with its offset after a blank (" +02:00"). Text with an offset reads back as local time, any other text
// (CURRENT_TIMESTAMP's "YYYY-MM-DD HH:MM:SS" included) as UTC. The generated
// chat tables write and read their date-time columns through this class.
#pragma once

#include "base/sqlite/date_time.h"
#include "base/sqlite/sql_value.h"

#include <QString>

#include <optional>

namespace orvo::chat {

class ChatTimeText {
public:
    // Throws std::invalid_argument for a local time whose offset is not whole minutes.
    [[nodiscard]] static QString write(const sql::DateTime& value);
    // Empty when the text is no date-time.
    [[nodiscard]] static std::optional<sql::DateTime> read(const QString& text);

    [[nodiscard]] static sql::SqlValue toSql(const sql::DateTime& value) { return write(value); }
    [[nodiscard]] static sql::SqlValue toSql(const std::optional<sql::DateTime>& value)
    {
        return value ? toSql(*value) : sql::SqlValue();
    }
    // Reading a column: NULL in a required one and text that is no date-time
    // are sql::MappingError naming the column.
    [[nodiscard]] static sql::DateTime required(const std::optional<QString>& text, const char* column);
    [[nodiscard]] static std::optional<sql::DateTime> optional(const std::optional<QString>& text,
                                                               const char* column);
};

}  // namespace orvo::chat
