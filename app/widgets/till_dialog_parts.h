// What the till's small dialogs share: their head, and the buttons along their
// foot. The buttons are named for tests and the style sheet. None becomes the
// default by taking the focus (a dialog that wants a default button says so
// itself), yet a focused one takes Return and Enter as its own click: Qt would
// hand the key to the dialog's default button instead.
#pragma once

#include "app/widgets/till_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enter_activates.h"
#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <initializer_list>

namespace orvo {

// Names `dialog`, titles it (the title is its heading too), lays it out in the
// till's language and returns its column, the heading in it.
inline QVBoxLayout* tillDialogColumn(QDialog* dialog, const QString& name, const QString& title)
{
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setLayoutDirection(tillIsArabic() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 12);
    auto* heading = new QLabel(title, dialog);
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));
    column->addWidget(heading);
    return column;
}

// The row at the head of a dialog: a glyph in the primary colour, then the
// title in `textStyle` taking the rest of the row. The caller places the row.
struct DialogTitleRow {
    QHBoxLayout* row = nullptr;
    QLabel* icon = nullptr;
    QLabel* title = nullptr;
};

inline DialogTitleRow dialogTitleRow(QWidget* dialog, char16_t glyph, int glyphSize, const QString& text,
                                     const QString& textStyle)
{
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(dialog);
    icon->setPixmap(
        MaterialIcons::pixmap(glyph, AppTheme::current().scheme.primary, glyphSize, dialog->devicePixelRatioF()));
    auto* title = new QLabel(text, dialog);
    title->setProperty("textStyle", textStyle);
    row->addWidget(icon);
    row->addWidget(title, 1);
    return {row, icon, title};
}

// `variant` is the style sheet's "text" or "outlined"; none is a filled button.
inline QPushButton* dialogButton(const QString& text, const QString& name, QWidget* parent,
                                 const QString& variant = QString())
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    if (!variant.isEmpty()) button->setProperty("variant", variant);
    button->setAutoDefault(false);
    EnterActivates::install(button);
    return button;
}

// A text button that closes `dialog` with `ending` (reject for Cancel, accept for Close).
inline QPushButton* dialogEndButton(const QString& text, const QString& name, QDialog* dialog,
                                    void (QDialog::*ending)() = &QDialog::reject)
{
    auto* button = dialogButton(text, name, dialog, QStringLiteral("text"));
    QObject::connect(button, &QPushButton::clicked, dialog, ending);
    return button;
}

// A filled button in `color`, for a confirmation that stands out (cancelling an order, completing one).
inline QString filledDialogButtonStyle(const QColor& color)
{
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                          "border-radius: 8px; padding: 8px 16px; }")
        .arg(color.name());
}

// `buttons` at the end of a new row under `column`.
inline void addDialogActions(QBoxLayout* column, std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget* button : buttons) row->addWidget(button);
    column->addLayout(row);
}

}  // namespace orvo
