/*
 * Small builders for the parts dialogs share: a glyph label, a titled column, a header with a
 * closing cross and a Cancel and confirm row. The larger ones are built from the smaller:
 * titledDialogHeader ends with closeCross, and cancelConfirmRow puts a stretch before
 * addCancelConfirm. Both ways out, the cross and Cancel, lead to QDialog::reject.
 */
#include "app/features/nursery/widgets/dialog_parts.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

QLabel* glyphLabel(QWidget* parent, char16_t glyph, const QColor& colour, int size)
{
    auto* label = new QLabel(parent);
    label->setPixmap(MaterialIcons::pixmap(glyph, colour, size));
    return label;
}

QVBoxLayout* titledColumn(QWidget* box, const QString& title)
{
    // Passing `box` installs the column as its layout, so `box` must not have a layout yet; Qt
    // keeps the first one and refuses a second.
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(title, box));
    return column;
}

QToolButton* closeCross(QDialog* dialog, QWidget* parent, const QColor& color, const QString& objectName,
                        const QString& toolTip)
{
    auto* close = new QToolButton(parent);
    if (!objectName.isEmpty()) close->setObjectName(objectName);
    if (!toolTip.isEmpty()) close->setToolTip(toolTip);
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, color, 20));
    close->setAutoRaise(true);
    // `dialog` is apart from `parent`, so the cross can sit in an inner box and still close the
    // whole dialog.
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    return close;
}

QHBoxLayout* titledDialogHeader(QDialog* dialog, const QString& title, const QString& subtitle)
{
    const AppColors& colors = appColors();
    auto* titles = new QVBoxLayout;
    auto* titleLabel = new QLabel(title, dialog);
    TextLook::apply(titleLabel, 18, QFont::Bold, colors.textStrong);
    auto* subtitleLabel = new QLabel(subtitle, dialog);
    TextLook::apply(subtitleLabel, 12, QFont::Normal, colors.textSecondary);
    titles->addWidget(titleLabel);
    titles->addWidget(subtitleLabel);
    // The header has no parent yet, so the caller must add it to a layout. Its labels and cross
    // already belong to `dialog`.
    auto* header = new QHBoxLayout;
    header->addLayout(titles);
    header->addStretch();
    header->addWidget(closeCross(dialog, dialog, colors.textSecondary, QStringLiteral("closeButton"),
                                 QStringLiteral("Close")),
                      0, Qt::AlignTop);
    return header;
}

void addCancelConfirm(QBoxLayout* row, QDialog* dialog, QPushButton* cancel, QPushButton* confirm)
{
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(cancel);
    row->addWidget(confirm);
}

QHBoxLayout* cancelConfirmRow(QDialog* dialog, QPushButton* cancel, QPushButton* confirm)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    addCancelConfirm(row, dialog, cancel, confirm);
    return row;
}

}  // namespace orvo
