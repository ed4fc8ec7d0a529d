/*
 * Lays out one text field with a row of quick buttons that overwrite it, and leaves all reading of
 * the text to the caller. The field is the only state: the buttons write to it and text() reads
 * from it, so nothing has to be kept in step.
 */
#include "app/features/nursery/widgets/capacity_dialog.h"
#include "app/features/nursery/widgets/dialog_parts.h"

#include "app/theme/app_theme.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

CapacityDialog::CapacityDialog(const QString& capacity, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Event Capacity"));
    setMaximumWidth(350);
    const AppColors& colors = appColors();
    auto* column = new QVBoxLayout(this);
    column->addLayout(
        titledDialogHeader(this, QStringLiteral("Event Capacity"), QStringLiteral("Set maximum attendees")));

    auto* label = new QLabel(QStringLiteral("Capacity"), this);
    field_ = new QLineEdit(capacity, this);
    field_->setPlaceholderText(QStringLiteral("Leave empty for unlimited"));
    // A hint for on-screen keyboards only. It does not limit what the field accepts, so text() may
    // be empty or hold something other than digits.
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* helper = new QLabel(QStringLiteral("Maximum number of attendees"), this);
    TextLook::apply(helper, 11, QFont::Normal, colors.textSecondary);
    column->addWidget(label);
    column->addWidget(field_);
    column->addWidget(helper);

    auto* quickLabel = new QLabel(QStringLiteral("Quick options"), this);
    TextLook::apply(quickLabel, 12, QFont::DemiBold, colors.textStrong);
    column->addWidget(quickLabel);
    auto* quick = new QHBoxLayout;
    for (const char* n : {"10", "20", "30", "50", "100"}) {
        auto* b = new QPushButton(QString::fromLatin1(n), this);
        b->setObjectName(QStringLiteral("quick_") + QString::fromLatin1(n));
        // `n` points at a string literal, which lives as long as the program, so capturing the
        // bare pointer is enough.
        connect(b, &QPushButton::clicked, this, [this, n] { field_->setText(QString::fromLatin1(n)); });
        quick->addWidget(b);
    }
    column->addLayout(quick);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("applyButton"));
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    column->addLayout(cancelConfirmRow(this, cancel, apply));
    // Puts the cursor in the field on opening, so a number can be typed and confirmed with Return,
    // Apply being the default button.
    field_->setFocus();
}

// The field's present text, whichever way the dialog was closed. The caller must check for
// acceptance before using it.
QString CapacityDialog::text() const { return field_->text(); }

}  // namespace orvo
