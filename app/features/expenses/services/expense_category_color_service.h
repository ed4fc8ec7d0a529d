// A lasting colour per category name (exact text): a JSON object of name to
// ARGB integer under the preference "expense_category_colors". A new name
// draws one of the twelve palette colours no other name has yet (any of the
// twelve once all are taken) and is stored at once. UI thread.
#pragma once

#include <QHash>
#include <QRgb>
#include <QString>

#include <array>

namespace orvo {

class ExpenseCategoryColorService {
public:
    ExpenseCategoryColorService() = delete;

    static constexpr char kPreferenceKey[] = "expense_category_colors";
    static constexpr std::array<QRgb, 12> kColorPalette{0xFFE57373, 0xFFFFB74D, 0xFFFFD54F, 0xFF81C784,
                                                        0xFF4DD0E1, 0xFF64B5F6, 0xFF9575CD, 0xFFBA68C8,
                                                        0xFFF06292, 0xFFA1887F, 0xFF90A4AE, 0xFF4DB6AC};

    // The name's colour, assigned and stored when it has none. Throws
    // PreferenceStoreError when the new assignment cannot be written.
    [[nodiscard]] static QRgb getColorForCategory(const QString& category);
    // The stored map; empty when absent or not a JSON object of integers.
    [[nodiscard]] static QHash<QString, QRgb> storedColors();
};

}  // namespace orvo
