/*
 * Supplies the small pieces the warehouse dialogs are put together from; a part that takes a
 * layout is added to it before it is returned. Fixed texts go through dialogText, which reads the
 * active language at the moment of the call, so a widget keeps the language it was built in. The
 * reading direction is likewise read once, when a label is aligned.
 */
#include "app/features/warehouse/widgets/transfer_dialog_parts.h"

#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/text_look.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

QString dialogText(const char* english, const char* arabic)
{
    // Only the exact locale name "ar" picks the Arabic form; any other name gets the English one.
    // Both are decoded as UTF-8, so the literals must be stored that way.
    return QString::fromUtf8(AppLocalizations::of().localeName() == QLatin1String("ar") ? arabic : english);
}

QLabel* atReadingStart(QLabel* label)
{
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    label->setTextFormat(Qt::PlainText);
    // AlignAbsolute keeps Qt from mirroring left and right by itself. Without it, the AlignRight
    // chosen for a right-to-left layout would be flipped back to the left.
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    return label;
}

bool checkTransferWarehouses(QWidget* dialog, const std::optional<QString>& source,
                             const std::optional<QString>& destination)
{
    // This test must come first, since the comparison below dereferences both optionals.
    if (!source || !destination) {
        EnhancedSnackBar::showError(dialog, dialogText("Please select both source and destination warehouses", "يرجى اختيار المستودعين المصدر والوجهة"));
        return false;
    }
    if (*source == *destination) {
        EnhancedSnackBar::showError(dialog, dialogText("Source and destination warehouses must be different", "يجب أن يختلف المستودع المصدر عن الوجهة"));
        return false;
    }
    return true;
}

QLabel* addDialogTitle(QWidget* parent, QVBoxLayout* layout, const QString& text, int pixelSize)
{
    auto* title = new QLabel(text, parent);
    title->setTextFormat(Qt::PlainText);  // it may carry a product's typed name
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px;").arg(pixelSize));
    layout->addWidget(title);
    return title;
}

WarehouseSelector* makeTransferWarehouseSelector(AppDatabase& db, const QString& label, WarehouseSelector::OnChanged chosen,
                                                 QWidget* parent)
{
    return new WarehouseSelector(db, {std::nullopt, std::move(chosen), true, label}, parent);
}

QPlainTextEdit* addOptionalReasonField(QWidget* parent, QVBoxLayout* layout)
{
    auto* reason = new QPlainTextEdit(parent);
    reason->setPlaceholderText(dialogText("Reason (Optional)", "السبب (اختياري)"));
    TextLook::fitLines(reason, 2);
    layout->addWidget(new QLabel(dialogText("Reason (Optional)", "السبب (اختياري)"), parent));
    layout->addWidget(reason);
    return reason;
}

QColor dialogSurface() { return AppTheme::current().components.dialog.background; }

void standOnDialogSurface(QDialog* dialog)
{
    // The viewport and a plain body widget would fill with the page's colour.
    dialog->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport,"
                                         " QScrollArea > #qt_scrollarea_viewport > .QWidget { background: transparent; }"));
}

DialogButtons makeDialogButtons(QDialog* dialog, const QString& confirmText, const QString& confirmName)
{
    auto* buttons = new QDialogButtonBox(dialog);
    // A text button, its look set before the box takes it in.
    auto* cancel = new QPushButton(dialogText("Cancel", "إلغاء"));
    cancel->setProperty("variant", QStringLiteral("text"));
    // The button is made without a parent; adding it gives the box ownership.
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    QPushButton* confirm = buttons->addButton(confirmText, QDialogButtonBox::AcceptRole);
    confirm->setObjectName(confirmName);
    // Cuts every connection from the box to the dialog, so a press on the confirm button does
    // nothing until the caller connects it. Cancel is linked from the button itself, not from the
    // box.
    QObject::disconnect(buttons, nullptr, dialog, nullptr);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {buttons, cancel, confirm};
}

}  // namespace orvo
