// Two-way stored names of a small enum from one table; the table's first row
// is what an unknown value or name falls back to.
#pragma once

#include <QLatin1String>
#include <QString>

#include <cstddef>

namespace orvo {

template <typename E>
struct EnumText {
    E value;
    const char* text;
};

template <typename E, std::size_t N>
[[nodiscard]] QString enumText(const EnumText<E> (&table)[N], E value)
{
    for (const EnumText<E>& row : table)
        if (row.value == value) return QLatin1String(row.text);
    return QLatin1String(table[0].text);
}

template <typename E, std::size_t N>
[[nodiscard]] E enumFromText(const EnumText<E> (&table)[N], const QString& text)
{
    for (const EnumText<E>& row : table)
        if (text == QLatin1String(row.text)) return row.value;
    return table[0].value;
}

}  // namespace orvo
