// Small rules the transfer dialogs share: reading a typed quantity and the
// colour of a stock figure. Pure; any thread.
#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace orvo {

class TransferInput {
public:
    // Whole numbers only: an optional sign and digits (Western or Arabic-Indic), blanks around ignored.
    [[nodiscard]] static std::optional<qint64> parseWholeNumber(const QString& text);
    // A whole number from 1 to what the server holds, surrounding blanks and one sign allowed ("+3", " 007 ").
    [[nodiscard]] static std::optional<qint64> parseQuantity(const QString& text);
    // Red below 0, orange at 0, green above.
    [[nodiscard]] static QColor stockColor(qint64 stock);
};

}  // namespace orvo
