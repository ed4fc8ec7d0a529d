// Texts and colours the performance and talent cards share: the short
// day/month/year date, the "MMM d, yyyy" date and the status palette. Any
// thread (cards are made on a worker).
#pragma once

#include "app/features/hr/pages/hr_page_words.h"
#include "base/sqlite/date_time.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace orvo::TalentCardStyle {

inline const QColor green{0x16, 0xA3, 0x4A};
inline const QColor amber{0xD9, 0x77, 0x06};
inline const QColor red{0xDC, 0x26, 0x26};
inline const QColor blue{0x25, 0x63, 0xEB};
inline const QColor violet{0x7C, 0x3A, 0xED};
inline const QColor grey{0x64, 0x74, 0x8B};
inline const QColor orange{0xEA, 0x58, 0x0C};

// 5/3/2025: day, month, year without leading zeros, local time.
[[nodiscard]] inline QString shortDate(const sql::DateTime& value)
{
    return value.toLocal().toQDateTime().toLocalTime().date().toString(QStringLiteral("d/M/yyyy"));
}

// Mar 5, 2025 in English, 5 مارس، 2025 in Arabic, as the program's other dates.
[[nodiscard]] inline QString mediumDate(const sql::DateTime& value)
{
    return HrPageWords().day(value.toLocal().toQDateTime().toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

}  // namespace orvo::TalentCardStyle
