// The text form of date-times in the chat database: UTC as
// "YYYY-MM-DDTHH:MM:SS.mmmZ", local time with its offset after a blank
// (" +02:00"). Text with an offset reads back as local time, any other text as UTC.
#pragma once

#include "app/data/sqlite/date_time.h"

#include <QString>

#include <optional>

namespace orvo::chat {

class ChatTimeText {
public:
    [[nodiscard]] static QString write(const sql::DateTime& value);
    // Empty when the text is no date-time.
    [[nodiscard]] static std::optional<sql::DateTime> read(const QString& text);
};

}  // namespace orvo::chat
