// Small look helpers the return dialogs share: tinted boxes from the
// palette, the icons of the document kinds, amounts with two decimals.
// UI thread; stateless.
#pragma once

#include "app/models/order_type.h"

#include <QColor>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QWidget;

namespace orvo {

class AppDatabase;

class ReturnDialogLook {
public:
    // Light red of the return dialogs' title icon and create button.
    static constexpr quint32 kReturnRed = 0xFFE57373;

    // "#name { background: fill; border: 1px solid border; border-radius: 8px }".
    [[nodiscard]] static QString tintedBox(const QString& objectName, const QColor& color, double fillAlpha,
                                           double borderAlpha);
    [[nodiscard]] static QString rgba(const QColor& color, double alpha);
    // The create button: the return red, deep enough for its white text to read.
    [[nodiscard]] static QString createButtonSheet();
    // Segments of a single-choice selector: the chosen one tinted and outlined
    // in `accent`, on `behind`, whatever the program-wide tool button style says.
    [[nodiscard]] static QString segmentSheet(const QColor& accent, const QColor& behind);
    // A small rounded badge whose `text` tone is deepened until it reads on
    // its `fill` painted over `behind`.
    [[nodiscard]] static QString badgeSheet(const QColor& text, const QColor& fill, const QColor& behind);
    // The Material Icons code point of a document kind's icon.
    [[nodiscard]] static char16_t typeIcon(OrderType type);
    [[nodiscard]] static QString money(double amount);
    // A label showing a Material icon in `color`.
    [[nodiscard]] static QLabel* iconLabel(char16_t codePoint, const QColor& color, int size, QWidget* parent);
    // A 1 px rule in the theme's divider colour (the toolkit's own line is
    // black, and lost on the dark theme), named `objectName`.
    [[nodiscard]] static QFrame* divider(const QString& objectName, QWidget* parent);
    // The business's payment methods to give the money back with, cash first
    // when the business takes it; never "Pay Later".
    [[nodiscard]] static QComboBox* refundMethodBox(AppDatabase& db, QWidget* parent);
};

}  // namespace orvo
