/*
 * Builds the page's two dialogs from plain Qt widgets, along with the small look helpers that the
 * cards use as well. Each dialog is created on the heap, filled, and opened without blocking, so
 * the caller goes on before the user has reacted. The functions dialog reports nothing back, while
 * the confirmation hands its result to a callback when it finishes. Texts and colours are read
 * while a dialog is being built, so an open dialog keeps the language and theme it started with.
 */
#include "app/pages/apps_page_dialogs.h"

#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/material_icons.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace apps_look {

// Works on its own copy, so the caller's colour keeps its opacity. alpha runs from 0 (clear) to 1
// (opaque).
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

const AppLocalizations& texts()
{
    return AppLocalizations::of();
}

// parent must not be null: it owns the label, and its pixel ratio decides the resolution of the
// glyph. The pixmap is drawn once, here, so a change of theme needs a new square.
QLabel* iconSquare(char16_t icon, const QColor& accent, QWidget* parent)
{
    auto* square = new QLabel(parent);
    square->setFixedSize(40, 40);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(MaterialIcons::pixmap(icon, accent, 22, parent->devicePixelRatioF()));
    // The background is the glyph's own accent at 14 percent opacity, so the card or header behind
    // it shows through.
    square->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 10px;").arg(ThemeStyleSheet::color(withAlpha(accent, 0.14))));
    return square;
}

}  // namespace apps_look

namespace {

using apps_look::iconSquare;
using apps_look::texts;
using apps_look::withAlpha;

}  // namespace

// info is read only while the widgets are built, so a temporary will do.
void AppsPageDialogs::showFunctions(QWidget* parent, const AppModuleInfo& info)
{
    const AppLocalizations& l = texts();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("appFunctionsDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(info.name);
    dialog->setMinimumWidth(420);
    auto* column = new QVBoxLayout(dialog);
    // No margin at the sides or top, so the tinted header reaches the dialog's edges. The heading,
    // the list rows and the button row bring their own side margins instead.
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(12);

    auto* header = new QFrame(dialog);
    header->setObjectName(QStringLiteral("functionsHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#functionsHeader { background-color: %1; border-top-left-radius: 12px;"
                                         " border-top-right-radius: 12px; }")
                              .arg(ThemeStyleSheet::color(withAlpha(info.accent, 0.12))));
    auto* headRow = new QHBoxLayout(header);
    headRow->setContentsMargins(20, 20, 20, 20);
    headRow->setSpacing(14);
    headRow->addWidget(iconSquare(info.icon, info.accent, header));
    auto* headText = new QVBoxLayout;
    auto* name = new QLabel(info.name, header);
    name->setObjectName(QStringLiteral("functionsName"));
    name->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    auto* description = new QLabel(info.description, header);
    description->setObjectName(QStringLiteral("functionsDescription"));
    description->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeStyleSheet::color(appColors().textSecondary)));
    headText->addWidget(name);
    headText->addWidget(description);
    headRow->addLayout(headText, 1);
    column->addWidget(header);

    auto* heading = new QLabel(l.mainFunctions(), dialog);
    heading->setObjectName(QStringLiteral("functionsHeading"));
    heading->setContentsMargins(20, 4, 20, 0);
    heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    column->addWidget(heading);
    // A module without a row in the model's table has an empty list; its dialog then shows the
    // heading with nothing under it.
    for (const QString& function : info.functions) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(24, 0, 20, 0);
        row->setSpacing(10);
        auto* bullet = new QLabel(dialog);
        bullet->setFixedSize(8, 8);
        // A radius of 4 on an 8 by 8 label turns the square into a round dot.
        bullet->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 4px;").arg(ThemeStyleSheet::color(info.accent)));
        auto* text = new QLabel(function, dialog);
        text->setObjectName(QStringLiteral("functionItem"));
        row->addWidget(bullet, 0, Qt::AlignVCenter);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    auto* close = new QPushButton(l.close(), dialog);
    close->setObjectName(QStringLiteral("functionsCloseButton"));
    close->setProperty("variant", QStringLiteral("text"));
    // accept closes the dialog, and the delete-on-close attribute then frees it with its children.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* closeRow = new QHBoxLayout;
    closeRow->setContentsMargins(20, 8, 20, 0);
    closeRow->addStretch(1);
    closeRow->addWidget(close);
    column->addLayout(closeRow);
    dialog->open();
}

// Returns before the user has chosen, so whatever must wait for the choice belongs in answer.
// answer must hold a callable, as it is invoked without a test, and what it captures has to be
// still alive when the dialog finishes.
void AppsPageDialogs::confirmDisable(QWidget* parent, const QString& name, std::function<void(bool)> answer)
{
    const AppLocalizations& l = texts();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("disableConfirmationDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(l.disableAppTitle(name));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* title = new QLabel(l.disableAppTitle(name), dialog);
    title->setObjectName(QStringLiteral("confirmTitle"));
    title->setProperty("role", QStringLiteral("dialogTitle"));
    column->addWidget(title);
    auto* body = new QLabel(l.disableAppWarning(), dialog);
    body->setObjectName(QStringLiteral("confirmText"));
    body->setProperty("role", QStringLiteral("dialogContent"));
    // Wrapping together with the width limit lets a long warning grow downwards and not stretch
    // the dialog.
    body->setWordWrap(true);
    body->setMaximumWidth(420);
    column->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Created before the Disable button, which also puts Cancel first in the Tab order.
    auto* cancel = new QPushButton(l.cancel(), dialog);
    cancel->setObjectName(QStringLiteral("confirmCancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* disable = new QPushButton(l.disable(), dialog);
    disable->setObjectName(QStringLiteral("confirmDisableButton"));
    disable->setProperty("variant", QStringLiteral("text"));
    // The theme's error colour sets the button that switches the module off apart from Cancel.
    disable->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(ThemeStyleSheet::color(AppTheme::current().scheme.error)));
    buttons->addWidget(cancel);
    buttons->addWidget(disable);
    column->addLayout(buttons);
    // Both buttons end in the finished signal, and so does Escape, which rejects. One handler
    // there covers each way out, and only the Accepted result becomes true.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(disable, &QPushButton::clicked, dialog, &QDialog::accept);
    // Any other way of closing it answers no.
    QObject::connect(dialog, &QDialog::finished, dialog,
            [answer = std::move(answer)](int result) { answer(result == QDialog::Accepted); });
    dialog->open();
}

}  // namespace orvo
