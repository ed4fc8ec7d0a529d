/*
 * Builds the shared widgets and dialogs and wires their closing buttons to the dialog's own accept
 * and reject. What follows an answer is left to the caller, either through the callbacks passed in
 * or by connecting the returned button. The section header repaints itself through ThemeChange;
 * the other pieces take their colours once, when they are made. Dialogs delete themselves on
 * closing, so a caller must not use the pointer after that.
 */
#include "app/features/inventory/widgets/product_dialog_parts.h"

#include "app/features/inventory/widgets/product_text.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QDialog>
#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

// A null `page` gives a dialog without a parent. The dialog is returned unopened, without a layout
// and with its default size.
QDialog* makeProductDialog(QWidget* page, const QString& title)
{
    auto* dialog = new QDialog(page ? page->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    return dialog;
}

// `accept` must point to a variable: the new button is handed back through it and is not connected
// here, so the caller decides what accepting does. The row has no parent until the caller adds it
// to a layout.
QHBoxLayout* makeAnswerRow(QDialog* dialog, const char* cancelName, const QString& acceptLabel, const char* acceptName,
                           QPushButton** accept)
{
    auto* row = new QHBoxLayout;
    // The stretch comes first and pushes both buttons to the end of the row.
    row->addStretch(1);
    auto* cancel = new QPushButton(productText("Cancel", "إلغاء"), dialog);
    cancel->setObjectName(QString::fromLatin1(cancelName));
    cancel->setProperty("variant", QStringLiteral("text"));
    *accept = new QPushButton(acceptLabel, dialog);
    (*accept)->setObjectName(QString::fromLatin1(acceptName));
    (*accept)->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(*accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

// The parts take their object names from `name`: "product_basic_details" gives
// "product_basic_details_icon", "product_basic_details_title" and "product_basic_details_line".
QWidget* makeProductSectionHeader(QWidget* parent, const QString& title, char16_t icon, const char* name)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* symbol = new QLabel(header);
    symbol->setObjectName(QString::fromLatin1(name) + QStringLiteral("_icon"));
    symbol->setFixedSize(24, 24);
    symbol->setAlignment(Qt::AlignCenter);
    row->addWidget(symbol);
    auto* words = new QLabel(title.toUpper(), header);
    words->setObjectName(QString::fromLatin1(name) + QStringLiteral("_title"));
    QFont f = words->font();
    f.setBold(true);
    // One pixel smaller than the usual text but never under 10: 13 becomes 12, and 10 stays 10.
    // QFontInfo is asked because a font set in points reports -1 as its own pixel size.
    f.setPixelSize(std::max(10, QFontInfo(f).pixelSize() - 1));
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    words->setFont(f);
    row->addWidget(words, 1);
    column->addLayout(row);
    auto* line = new QFrame(header);
    line->setObjectName(QString::fromLatin1(name) + QStringLiteral("_line"));
    line->setFixedHeight(2);
    column->addWidget(line);
    // The icon, its tint and the line get their colours nowhere else. The captured labels are
    // children of `header`, to which the callback is tied.
    ThemeChange::follow(header, [header, symbol, line, icon] {
        const QColor primary = AppTheme::current().scheme.primary;
        QColor tint = primary;
        tint.setAlphaF(0.12f);
        symbol->setPixmap(MaterialIcons::pixmap(icon, primary, 16, symbol->devicePixelRatioF()));
        // HexArgb keeps the alpha in the colour's name; the plain name would drop it and paint a
        // solid square.
        symbol->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 6px;").arg(tint.name(QColor::HexArgb)));
        // From the reading side: the gradient runs the other way in a right-to-left page.
        const bool rtl = header->layoutDirection() == Qt::RightToLeft;
        // Left to right the gradient runs from x 0 to 1, right to left from 1 to 0, so the solid
        // end is where reading starts.
        line->setStyleSheet(QStringLiteral("QFrame { border: none; background: qlineargradient(x1:%1, y1:0, x2:%2, y2:0, "
                                           "stop:0 %3, stop:1 transparent); }")
                                .arg(rtl ? 1 : 0)
                                .arg(rtl ? 0 : 1)
                                .arg(primary.name()));
    });
    return header;
}

// Works on a dialog the caller has already made, and reads the direction from its parent, so the
// parent must be set before this call.
void prepareAttributeDialog(QDialog* dialog, const char* objectName, const QString& title, int width, int height)
{
    dialog->setObjectName(QString::fromLatin1(objectName));
    // A window does not take its direction from its parent by itself: the
    // page it opens over speaks the program's language.
    dialog->setLayoutDirection(dialog->parentWidget() ? dialog->parentWidget()->layoutDirection()
                                                      : QGuiApplication::layoutDirection());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    dialog->resize(width, height);
}

QToolButton* makeAttributeIconButton(char16_t icon, const QColor& tone, const QString& tip, const char* name,
                                     QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(MaterialIcons::icon(icon, tone, 18));
    button->setToolTip(tip);
    // The button has no text, so a screen reader needs the tip as its name.
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

QToolButton* makeDialogCloseButton(QDialog* dialog, const char* name)
{
    auto* close = new QToolButton(dialog);
    close->setObjectName(QString::fromLatin1(name));
    close->setIcon(MaterialIcons::icon(0xe5cd, AppTheme::current().colors.textSecondary, 20));
    close->setToolTip(productText("Close", "إغلاق"));
    close->setAccessibleName(close->toolTip());
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    return close;
}

// The symbol is drawn at half the side: a side of 48 gives a 24 pixel icon. The pixmap is made for
// the label's pixel ratio so it stays sharp on dense screens.
QLabel* makeTintedSymbol(char16_t icon, const QColor& tone, int side, int radius, QWidget* parent)
{
    auto* symbol = new QLabel(parent);
    symbol->setFixedSize(side, side);
    symbol->setAlignment(Qt::AlignCenter);
    QColor tint = tone;
    tint.setAlphaF(0.1f);
    symbol->setPixmap(MaterialIcons::pixmap(icon, tone, side / 2, symbol->devicePixelRatioF()));
    symbol->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(tint.name(QColor::HexArgb)).arg(radius));
    return symbol;
}

void alignToStart(QLabel* label)
{
    const bool rtl = label->layoutDirection() == Qt::RightToLeft;
    // Without AlignAbsolute Qt would mirror left and right again in a right-to-left label. The
    // direction is read once, so the label needs its final direction before the call.
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
}

// The text is copied from the window title, which must be set first; a later change of that title
// does not reach the label.
QLabel* addInsideTitle(QDialog* dialog, QVBoxLayout* column, const char* name)
{
    auto* title = new QLabel(dialog->windowTitle(), dialog);
    title->setObjectName(QString::fromLatin1(name));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    return title;
}

QLabel* makeLargeBoldTitle(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    QFont bold = title->font();
    bold.setBold(true);
    bold = AppFonts::scaled(bold, 1.2);
    title->setFont(bold);
    return title;
}

// `save` and `rejected` must both hold a function, since calling an empty std::function throws.
// `store` is the caller's button, and pressing it does not close the dialog: `save` has to do
// that.
void addCancelSaveRow(QDialog* dialog, QVBoxLayout* column, QPushButton* store, std::function<void()> save,
                      std::function<void()> rejected)
{
    auto* actions = new QHBoxLayout;
    auto* cancel = new QPushButton(productText("Cancel", "إلغاء"), dialog);
    // Outlined beside the filled Save.
    cancel->setProperty("variant", QStringLiteral("outlined"));
    store->setDefault(true);
    // The stretches of 1 and 2 give Save about twice the width of Cancel.
    actions->addWidget(cancel, 1);
    actions->addWidget(store, 2);
    column->addLayout(actions);
    // Save was made first, with the form: Tab still reads Cancel, then Save.
    QWidget::setTabOrder(cancel, store);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(store, &QPushButton::clicked, dialog, [save = std::move(save)] { save(); });
    // Listening to the dialog, not to the Cancel button, brings every way of rejecting it to the
    // same callback.
    QObject::connect(dialog, &QDialog::rejected, dialog, [rejected = std::move(rejected)] { rejected(); });
}

// `parent` must not be null. The call returns at once and the answer comes later, so whatever
// `confirmed` captures has to live until then.
void askToDeleteOption(QWidget* parent, bool errorTone, std::function<void()> confirmed)
{
    auto* confirm = new QDialog(parent->window());
    confirm->setObjectName(QStringLiteral("delete_option_dialog"));
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    confirm->setWindowTitle(productText("Delete option", "حذف الخيار"));
    // Set by hand because a window does not inherit its parent's direction.
    confirm->setLayoutDirection(parent->layoutDirection());
    auto* column = new QVBoxLayout(confirm);
    addInsideTitle(confirm, column, "delete_option_title");
    column->addWidget(new QLabel(productText("Delete this option?", "حذف هذا الخيار؟"), confirm));
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(productText("Cancel", "إلغاء"), confirm);
    auto* remove = new QPushButton(productText("Delete", "حذف"), confirm);
    remove->setObjectName(QStringLiteral("confirm_delete_option"));
    if (errorTone) remove->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors.error.name()));
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(remove);
    column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, confirm, &QDialog::reject);
    QObject::connect(remove, &QPushButton::clicked, confirm, &QDialog::accept);
    // The dialog is the connection's context: if it is destroyed unanswered, `confirmed` does not
    // run.
    QObject::connect(confirm, &QDialog::accepted, confirm, [confirmed = std::move(confirmed)] { confirmed(); });
    confirm->open();
}

}  // namespace orvo
