/*
 * Builds the shared layout of the cash-session dialogs and fills its scrolling column with
 * sections, figures and movements. The order of calls matters: build() makes the widgets, the add
 * methods append to the column from top to bottom, and finish() then measures it and places the
 * scroll area. Buttons the caller adds to the outer layout after finish() land below the figures.
 * The struct holds plain pointers, so a copy of it works on the same widgets and none may be used
 * once the dialog is gone.
 */
#include "app/features/pos/widgets/session_dialog_frame.h"

#include "app/data/tables/sales_tables.h"
#include "app/features/pos/services/cash_session_rows.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>

#include <algorithm>
#include <utility>

namespace orvo {

SessionDialogFrame SessionDialogFrame::build(QDialog* dialog, const QString& title, char16_t icon)
{
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setLayoutDirection(tillIsArabic() ? Qt::RightToLeft : Qt::LeftToRight);
    SessionDialogFrame frame;
    frame.outer = new QVBoxLayout(dialog);
    frame.outer->setContentsMargins(24, 20, 24, 16);
    auto* titleRow = new QHBoxLayout;
    auto* mark = new QLabel(dialog);
    mark->setObjectName(QStringLiteral("sessionDialogMark"));
    mark->setPixmap(MaterialIcons::icon(icon, AppTheme::current().scheme.primary, 24).pixmap(24, 24));
    auto* heading = new QLabel(title, dialog);
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));
    titleRow->addWidget(mark);
    titleRow->addWidget(heading, 1);
    frame.outer->addLayout(titleRow);

    frame.scroll = new QScrollArea(dialog);
    frame.scroll->setWidgetResizable(true);
    frame.scroll->setFrameShape(QFrame::NoFrame);
    // There is no sideways scrolling, so long texts have to be shortened to fit, as addMovement()
    // does with its reason.
    frame.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Parented to the scroll area for now; it becomes the scrolled widget only in finish(), once
    // the rows are in.
    frame.body = new QWidget(frame.scroll);
    frame.column = new QVBoxLayout(frame.body);
    // Room for the scroll bar, which the style draws over the content, on
    // the side it is drawn: the left in Arabic.
    if (dialog->layoutDirection() == Qt::RightToLeft) frame.column->setContentsMargins(14, 8, 0, 8);
    else frame.column->setContentsMargins(0, 8, 14, 8);
    frame.column->setSpacing(8);
    return frame;
}

void SessionDialogFrame::finish()
{
    // Takes up spare height below the rows, so a short list stays at the top instead of spreading
    // out.
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // Rows added after this point are not counted. A body hint of 300 gives a minimum height of
    // 360, while a hint of 500 would give 560 and is held at 540.
    scroll->setMinimumHeight(std::min(540, body->sizeHint().height() + 60));
}

void SessionDialogFrame::addSection(const QString& heading)
{
    auto* line = new QFrame(body);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors.divider.name()));
    column->addWidget(line);
    // An empty heading leaves the bare divider, which is what addFigures() uses before the
    // balances.
    if (heading.isEmpty()) return;
    auto* label = new QLabel(heading, body);
    label->setProperty("textStyle", QStringLiteral("titleSmall"));
    column->addWidget(label);
}

std::vector<std::pair<QString, QLabel*>> SessionDialogFrame::addFigures(const std::vector<CashSessionRow>& rows)
{
    std::vector<std::pair<QString, QLabel*>> shown;
    bool divided = false;
    for (const CashSessionRow& figure : rows) {
        const bool balance = figure.tone == CashSessionRow::Tone::balance;
        // The exchange runs only for a balance and returns the previous flag, so the first balance
        // draws the divider and later ones do not: the tones added, taken, balance, balance get
        // one line, before the third row.
        if (balance && !std::exchange(divided, true)) addSection({});
        // Pairs follow the order of the rows, and repeated labels are kept as separate entries.
        shown.emplace_back(figure.label, addFigure(figure));
    }
    return shown;
}

QLabel* SessionDialogFrame::addFigure(const CashSessionRow& figure)
{
    using Tone = CashSessionRow::Tone;
    const ThemeData& theme = AppTheme::current();
    const bool bold = figure.tone == Tone::balance || figure.tone == Tone::gap;
    QColor color = theme.scheme.onSurface;
    // A gap is judged by the first character of its formatted text: "+5.00" takes the success
    // colour, "-5.00" the error colour, and a value without a sign keeps the neutral one. Changing
    // how the gap is formatted can therefore change its colour.
    if (figure.tone == Tone::added || (figure.tone == Tone::gap && figure.value.startsWith(QLatin1Char('+'))))
        color = theme.colors.success;
    else if (figure.tone == Tone::taken || (figure.tone == Tone::gap && figure.value.startsWith(QLatin1Char('-'))))
        color = theme.colors.error;
    // The flow's tone, darkened or lightened until it reads on the dialog.
    if (color != theme.scheme.onSurface) color = readableTone(color, theme.components.dialog.background);
    QLabel* shown = addValueRow(column, figure.label, bold ? 600 : 400, figure.value, color, bold ? 700 : 500,
                                Qt::AlignTrailing);
    // Each figure's value carries this same object name, so the name alone does not tell the rows
    // apart; the pairs from addFigures() do.
    shown->setObjectName(QStringLiteral("closeRowValue"));
    return shown;
}

// `rowColumn` should already be installed on a widget, because the labels take their parent from
// it. It need not be this frame's column, as the method is static.
QLabel* SessionDialogFrame::addValueRow(QVBoxLayout* rowColumn, const QString& label, int labelWeight,
                                        const QString& value, const QColor& valueColor, int valueWeight,
                                        Qt::Alignment valueAlignment)
{
    const QString look = QStringLiteral("color: %1; font-weight: %2;");
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(label, rowColumn->parentWidget());
    // arg() returns a new string, so the same pattern serves the label and the value.
    // QColor::name() writes the colour without its alpha.
    name->setStyleSheet(look.arg(AppTheme::current().colors.textSecondary.name()).arg(labelWeight));
    auto* shown = new QLabel(value, rowColumn->parentWidget());
    shown->setStyleSheet(look.arg(valueColor.name()).arg(valueWeight));
    row->addWidget(name, 1);
    row->addWidget(shown, 0, valueAlignment);
    rowColumn->addLayout(row);
    return shown;
}

void SessionDialogFrame::addMovement(const db::PosSessionMovement& movement)
{
    // Any type other than kCashIn is drawn as money out, with the minus sign and the error colour.
    const bool in = movement.type == QLatin1String(CashSessionService::kCashIn);
    const QColor color = readableTone(in ? AppTheme::current().colors.success : AppTheme::current().colors.error,
                                      AppTheme::current().components.dialog.background);
    auto* row = new QHBoxLayout;
    auto* mark = new QLabel(body);
    mark->setPixmap(MaterialIcons::icon(in ? till_icon::addCircle : till_icon::removeCircle, color, 18).pixmap(18, 18));
    auto* time = new QLabel(movement.createdAt.toQDateTime().toString(QStringLiteral("HH:mm")), body);
    // The fallback reasons stay English in both languages.
    const QString reasonText = movement.reason.value_or(in ? QStringLiteral("Cash In") : QStringLiteral("Cash Out"));
    auto* reason = new QLabel(body);
    // Cut to 180 pixels in the label's own font, while the tooltip below gets the uncut text.
    reason->setText(reason->fontMetrics().elidedText(reasonText, Qt::ElideRight, 180));
    reason->setToolTip(plainToolTip(reasonText));
    auto* amount = new QLabel(
        (in ? QStringLiteral("+") : QStringLiteral("-")) + CurrencyService::formatMainCurrency(movement.amount), body);
    amount->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(color.name()));
    row->addWidget(mark);
    row->addWidget(time);
    row->addWidget(reason, 1);
    row->addWidget(amount);
    column->addLayout(row);
}

}  // namespace orvo
