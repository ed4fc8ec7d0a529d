// The answers' words in the language the query was typed in: English, or
// Arabic when the program speaks Arabic. Matching always uses the English
// words; only what is shown changes. Pure; any thread.
#pragma once

#include "base/sqlite/date_time.h"

#include <QString>

namespace orvo {

struct ZibboAction;

namespace assistant {

[[nodiscard]] inline QString pick(bool arabic, const char* en, const char* ar)
{
    return QString::fromUtf8(arabic ? ar : en);
}

// A phone number or an amount kept left to right inside an Arabic line, so
// "70-123456" and "$4.50" do not read backwards after Arabic words.
[[nodiscard]] inline QString isolated(const QString& text, bool arabic)
{
    return arabic ? QChar(0x2066) + text + QChar(0x2069) : text;
}

// A group heading ("Products", "Calculation" ...) as shown.
[[nodiscard]] QString groupTitle(const QString& english, bool arabic);
// The action with its title and description as shown.
[[nodiscard]] ZibboAction shownAction(ZibboAction action, bool arabic);
// A document kind ("POS Order" ...) or a payment state ("Paid" ...) as shown;
// a text with no translation is shown as it is.
[[nodiscard]] QString shownWord(const QString& english, bool arabic);
// "Jun 18, 2025" / "18 يونيو، 2025", and "Sep 2024" / "سبتمبر 2024".
[[nodiscard]] QString shownDay(const sql::DateTime& when, bool arabic);
[[nodiscard]] QString shownMonth(const sql::DateTime& when, bool arabic);

}  // namespace assistant
}  // namespace orvo
