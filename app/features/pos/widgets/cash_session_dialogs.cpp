/*
 * Builds the till's cash dialogs and keeps each open until its amount can be read. Shared helpers
 * lay out the heading, the amount field, a hidden refusal line and the buttons. The confirming
 * button ends in the dialog's own accept(), which checks the raw text and reaches
 * QDialog::accept() only when it passes. The getters parse the fields afresh on each call and fall
 * back to a set value for unreadable text, so a caller should store their answers only after an
 * accepted result. The closing dialog also recomputes the discrepancy from its kept summary
 * whenever the count changes.
 */
#include "app/features/pos/widgets/cash_session_dialogs.h"

#include "app/widgets/till_dialog_parts.h"
#include "app/features/pos/widgets/session_dialog_frame.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvo {

namespace {

// Installs the dialog's top-level layout, so it runs once per dialog and before anything is added;
// callers append to the returned column, which the dialog owns.
QVBoxLayout* cashDialogColumn(QDialog* dialog, const QString& title)
{
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setLayoutDirection(tillIsArabic() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* heading = new QLabel(title, dialog);
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));
    column->addWidget(heading);
    return column;
}

QLineEdit* cashAmountField(const QString& label, const QString& text, QWidget* parent, QVBoxLayout* column)
{
    auto* caption = new QLabel(label, parent);
    caption->setProperty("textStyle", QStringLiteral("labelLarge"));
    auto* field = new QLineEdit(text, parent);
    // Only a hint to on-screen keyboards: letters can still be typed or pasted, which is why
    // accept() has to check the text.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(caption);
    column->addWidget(field);
    return field;
}

// Cancel and the filled confirming button, at the end of the row.
void cashDialogButtons(QDialog* dialog, QVBoxLayout* column, const QString& confirm, const QString& confirmName)
{
    auto* cancel = dialogEndButton(tillText("Cancel", "إلغاء"), QStringLiteral("cashDialogCancel"), dialog);
    auto* ok = new QPushButton(confirm, dialog);
    ok->setObjectName(confirmName);
    ok->setDefault(true);
    // QDialog::accept is virtual, so this connection runs the dialog's override and its check, not
    // the base version.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    addDialogActions(column, {cancel, ok});
}

// The line under an amount field that says why the dialog stays open.
QLabel* refusalLine(QWidget* parent, QVBoxLayout* column)
{
    auto* line = new QLabel(parent);
    line->setObjectName(QStringLiteral("cashAmountRefusal"));
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors.error.name()));
    // Hidden explicitly, so showing the dialog does not reveal it, and it takes no room in the
    // column until a refusal.
    line->hide();
    column->addWidget(line);
    return line;
}

// Whether the dialog may close; otherwise the reason shows.
bool allowed(bool readable, QLabel* refusal, const QString& reason)
{
    // The reason is set even when the text is fine; the label is hidden in that case, so it never
    // shows.
    refusal->setText(reason);
    refusal->setVisible(!readable);
    return readable;
}

QString notANumberText()
{
    return tillText("Enter the amount as a number", "أدخل المبلغ رقماً");
}

}  // namespace

CashSessionStartDialog::CashSessionStartDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("cashSessionStartDialog"));
    setMinimumWidth(360);
    auto* column = cashDialogColumn(this, tillText("Start Session", "بدء الجلسة"));
    auto* line = new QLabel(tillText("Start a session to complete sales. Enter your opening cash balance.",
                                     "ابدأ جلسة لإتمام المبيعات. أدخل الرصيد النقدي الافتتاحي."),
                            this);
    line->setWordWrap(true);
    column->addWidget(line);
    balance_ = cashAmountField(tillText("Opening balance", "الرصيد الافتتاحي"), QStringLiteral("0"), this, column);
    balance_->setObjectName(QStringLiteral("openingBalanceField"));
    refusal_ = refusalLine(this, column);
    // Typing clears the refusal at once; the text is judged again only at the next accept().
    connect(balance_, &QLineEdit::textEdited, refusal_, &QLabel::hide);
    cashDialogButtons(this, column, tillText("Start Session", "بدء الجلسة"), QStringLiteral("startSessionButton"));
    balance_->setFocus();
    // With the 0 selected, the first key replaces it; otherwise typing 50 would give 050.
    balance_->selectAll();
}

// A typed 0 and unreadable text both give 0 here, so this value cannot tell whether the field was
// valid; accept() asks readAmount() for that.
double CashSessionStartDialog::openingBalance() const
{
    return CashSessionService::parseAmount(balance_->text(), 0.0);
}

void CashSessionStartDialog::accept()
{
    if (allowed(CashSessionService::readAmount(balance_->text()).has_value(), refusal_, notANumberText()))
        QDialog::accept();
}

// `cashIn` changes the title and the confirming button's text, not the sign of the amount. Taking
// out 40 gives amount() 40 with isCashIn() false, so the caller must apply the direction.
CashMovementDialog::CashMovementDialog(bool cashIn, QWidget* parent) : QDialog(parent), cashIn_(cashIn)
{
    setObjectName(QStringLiteral("cashMovementDialog"));
    setMinimumWidth(340);
    const QString title = cashIn ? tillText("Cash In", "إيداع نقدي") : tillText("Cash Out", "صرف نقدي");
    auto* column = cashDialogColumn(this, title);
    amount_ = cashAmountField(tillText("Amount", "المبلغ"), QString(), this, column);
    amount_->setObjectName(QStringLiteral("movementAmountField"));
    auto* caption = new QLabel(tillText("Reason (optional)", "السبب (اختياري)"), this);
    caption->setProperty("textStyle", QStringLiteral("labelLarge"));
    reason_ = new QLineEdit(this);
    reason_->setObjectName(QStringLiteral("movementReasonField"));
    // Added to the column before the reason's caption and field, although those already exist, so
    // the refusal appears directly under the amount.
    refusal_ = refusalLine(this, column);
    connect(amount_, &QLineEdit::textEdited, refusal_, &QLabel::hide);
    column->addWidget(caption);
    column->addWidget(reason_);
    cashDialogButtons(this, column, title, QStringLiteral("movementConfirmButton"));
    amount_->setFocus();
}

double CashMovementDialog::amount() const
{
    return CashSessionService::parseAmount(amount_->text(), 0.0);
}

void CashMovementDialog::accept()
{
    // Nothing is stored for an amount of 0 or less: closing would look as if it were.
    const std::optional<double> typed = CashSessionService::readAmount(amount_->text());
    // The empty optional is tested before it is read. Text that is not a number, 0 and -5 are all
    // refused with the same reason; 0.5 passes.
    if (allowed(typed && *typed > 0.0, refusal_, tillText("Enter an amount above 0", "أدخل مبلغاً أكبر من صفر")))
        QDialog::accept();
}

// Returned as typed, surrounding spaces included, unlike the notes in count().
QString CashMovementDialog::reason() const
{
    return reason_->text();
}

// `summary` is moved into summary_, so the body must read the member and not the parameter, which
// is left moved-from.
CashSessionCloseDialog::CashSessionCloseDialog(CashSessionSummary summary, QWidget* parent)
    : QDialog(parent), summary_(std::move(summary))
{
    setObjectName(QStringLiteral("cashSessionCloseDialog"));
    setWindowTitle(tillText("Close Session", "إغلاق الجلسة"));
    // 400 wide unless the three buttons need more.
    setMinimumWidth(400);
    const ThemeData& theme = AppTheme::current();
    SessionDialogFrame frame = SessionDialogFrame::build(this, windowTitle(), till_icon::payment);
    QWidget* body = frame.body;
    QVBoxLayout* column = frame.column;
    const CashSessionSummary& s = summary_;
    addInfoRow(column, tillText("Status", "الحالة"), tillText("Open", "فتح"), false, theme.scheme.primary);
    addInfoRow(column, tillText("Opened at", "فُتحت في"), CashSessionService::openedAtText(s.session.openedAt.toQDateTime()));
    frame.addSection(tillText("Financial Summary", "الملخص المالي"));
    for (auto& row : frame.addFigures(CashSessionRows::of(s, tillIsArabic()))) rows_.push_back(std::move(row));
    // Prefilled with the expected balance, so a drawer that matches needs no typing.
    actual_ = cashAmountField(tillText("Actual closing balance", "الرصيد الفعلي عند الإغلاق"),
                              CashSessionService::plainAmount(s.expectedClosingBalance), body, column);
    actual_->setObjectName(QStringLiteral("actualBalanceField"));
    refusal_ = refusalLine(body, column);
    connect(actual_, &QLineEdit::textEdited, refusal_, &QLabel::hide);
    // What the typed count differs by, as it is typed.
    discrepancy_ = frame.addFigure(discrepancyRow());
    // rows_ holds the label itself, not its text, so rowValue() follows later changes to the
    // discrepancy.
    rows_.emplace_back(tillText("Discrepancy", "الفرق"), discrepancy_);
    // textChanged also fires when code sets the text, which textEdited does not. Connected after
    // discrepancy_ is set, because the slot writes to that label.
    connect(actual_, &QLineEdit::textChanged, this, &CashSessionCloseDialog::updateDiscrepancy);
    auto* notesCaption = new QLabel(tillText("Notes", "ملاحظات"), body);
    notesCaption->setProperty("textStyle", QStringLiteral("labelLarge"));
    notes_ = new QPlainTextEdit(body);
    notes_->setObjectName(QStringLiteral("closeNotesField"));
    // Tab moves on to the next control instead of putting a tab character into the notes.
    notes_->setTabChangesFocus(true);
    // Two lines inside the field's padding and frame.
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 2 + 32);
    column->addWidget(notesCaption);
    column->addWidget(notes_);
    addMovements(frame);
    frame.finish();
    addButtons(frame.outer);
}

// An invalid `valueColor`, the default, means the theme's secondary text colour. The value label
// also goes into rows_, so rowValue() can find it.
void CashSessionCloseDialog::addInfoRow(QVBoxLayout* column, const QString& label, const QString& value, bool bold,
                                        const QColor& valueColor)
{
    QLabel* shown = SessionDialogFrame::addValueRow(
        column, label, bold ? 600 : 400, value,
        valueColor.isValid() ? valueColor : AppTheme::current().colors.textSecondary, bold ? 700 : 500,
        Qt::AlignTrailing);
    shown->setObjectName(QStringLiteral("closeRowValue"));
    rows_.emplace_back(label, shown);
}

void CashSessionCloseDialog::addMovements(SessionDialogFrame& frame)
{
    // Without movements the section heading is left out too, and movementRowCount() stays 0.
    if (summary_.movements.empty()) return;
    frame.addSection(tillText("Cash Movements", "حركات النقد"));
    for (const db::PosSessionMovement& m : summary_.movements) {
        frame.addMovement(m);
        ++movementRows_;
    }
}

void CashSessionCloseDialog::addButtons(QVBoxLayout* outer)
{
    auto* row = new QHBoxLayout;
    auto* cancel = dialogEndButton(tillText("Cancel", "إلغاء"), QStringLiteral("cashDialogCancel"), this);
    print_ = dialogButton(tillText("Print summary", "طباعة الملخص"), QStringLiteral("printSummaryButton"), this,
                          QStringLiteral("text"));
    print_->setIcon(MaterialIcons::icon(till_icon::print, AppTheme::current().scheme.primary, 18));
    // Forwards the click as a signal and sets no result, so whoever listens does the printing
    // while the dialog stays up.
    connect(print_, &QPushButton::clicked, this, &CashSessionCloseDialog::printRequested);
    close_ = new QPushButton(tillText("Close Session", "إغلاق الجلسة"), this);
    close_->setObjectName(QStringLiteral("closeSessionButton"));
    // Return in the count closes the session, as the button does.
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &CashSessionCloseDialog::accept);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(print_);
    row->addWidget(close_);
    outer->addLayout(row);
}

// With 120 expected, unreadable text gives 120 and therefore no difference. accept() and
// updateDiscrepancy() test the text themselves so that this fallback is not taken for a real
// count.
double CashSessionCloseDialog::actualBalance() const
{
    return CashSessionService::parseAmount(actual_->text(), summary_.expectedClosingBalance);
}

void CashSessionCloseDialog::accept()
{
    if (allowed(CashSessionService::readAmount(actual_->text()).has_value(), refusal_,
                tillText("Enter the counted cash as a number", "أدخل النقد المعدود رقماً")))
        QDialog::accept();
}

QString CashSessionCloseDialog::notes() const
{
    return notes_->toPlainText();
}

CashSessionCount CashSessionCloseDialog::count() const
{
    return {actualBalance(), notes().trimmed()};
}

// Relies on CashSessionRows::of() putting the discrepancy last when it is given a count; a row
// added after it there would appear here instead. Reads actual_, so that field must exist before
// the first call.
CashSessionRow CashSessionCloseDialog::discrepancyRow() const
{
    const std::vector<CashSessionRow> rows =
        CashSessionRows::of(summary_, tillIsArabic(), CashSessionCount{actualBalance(), {}});
    return rows.back();
}

void CashSessionCloseDialog::updateDiscrepancy()
{
    CashSessionRow row = discrepancyRow();
    // No difference can be told from a count that is not a number.
    if (!CashSessionService::readAmount(actual_->text())) row.value = QStringLiteral("\u2014");
    discrepancy_->setText(row.value);
    const ThemeData& theme = AppTheme::current();
    // The colour follows the first character of the shown text: "+5" takes the success colour,
    // "-5" the error colour. Anything else, including the dash set above for an unreadable count,
    // stays neutral, so the row's text must keep a plain leading sign.
    const QColor color = row.value.startsWith(QLatin1Char('+'))   ? theme.colors.success
                         : row.value.startsWith(QLatin1Char('-')) ? theme.colors.error
                                                                  : theme.scheme.onSurface;
    discrepancy_->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(color.name()));
}

// Matches the label exactly as shown, so it must be in the language the dialog was built in; if
// two rows share a label, the earlier one answers.
QString CashSessionCloseDialog::rowValue(const QString& label) const
{
    for (const auto& [name, value] : rows_) {
        if (name == label) return value->text();
    }
    return {};
}

}  // namespace orvo

#include "moc_cash_session_dialogs.cpp"
