/*
 * Builds the dialog for one cash session, all in the constructor: it takes the summary from
 * CashSessionService, puts the stored closing figures over it when the session is closed, then
 * adds the sections from top to bottom. Labelled values, whether from addRow() or from the frame's
 * figures, land in rows_, the list that rowValue() and hasRow() search. The session is not read
 * again afterwards, so a dialog left open keeps its figures. The print button stays hidden until
 * enablePrint() is called.
 */
#include "app/features/pos/widgets/pos_sessions_view.h"

#include "app/data/app_database.h"
#include "app/features/pos/services/cash_session_rows.h"
#include "app/widgets/till_dialog_parts.h"
#include "app/features/pos/widgets/session_dialog_frame.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

// The details dialog of the sessions history: the figures of one session,
// read when it is made, and its cash movements.
namespace orvo {

namespace {

// The English locale keeps month names the same when the till runs in Arabic; the time is on the
// 24-hour clock.
QString detailsTime(const sql::DateTime& at)
{
    return QLocale(QLocale::English).toString(at.toQDateTime(), QStringLiteral("MMM dd, yyyy HH:mm"));
}

}  // namespace

PosSessionsViewDetails::PosSessionsViewDetails(AppDatabase& db, const db::PosSession& session, QWidget* parent)
    : QDialog(parent)
{
    summary_ = CashSessionService(db).summary(session);
    // A reference, not a copy: the stored balance written into summary_ below is seen through s
    // too.
    const CashSessionSummary& s = summary_;
    const ThemeData& theme = AppTheme::current();
    const bool open = !session.closedAt.has_value();
    // An open session shows what its documents give now; a closed one what
    // was stored at closing, and the count against that.
    if (!open) {
        // The stored balance wins over the calculated one: with 500 stored and 480 calculated, 500
        // is kept. A closed session without a stored balance stays at 480.
        summary_.expectedClosingBalance = session.expectedClosingBalance.value_or(summary_.expectedClosingBalance);
        if (session.actualClosingBalance)
            count_ = CashSessionCount{*session.actualClosingBalance, session.notes.value_or(QString()).trimmed()};
    }
    setObjectName(QStringLiteral("posSessionDetails"));
    setFixedWidth(400);
    SessionDialogFrame frame = SessionDialogFrame::build(this, tillText("Session Details", "تفاصيل الجلسة"),
                                                         open ? till_icon::pointOfSale : till_icon::receipt);
    QWidget* body = frame.body;
    QVBoxLayout* column = frame.column;
    addRow(column, tillText("Status", "الحالة"), open ? tillText("Open", "فتح") : tillText("Closed", "مغلقة"), false,
           open ? theme.scheme.primary : theme.colors.textSecondary);
    addRow(column, tillText("Opened at", "فُتحت في"), detailsTime(session.openedAt));
    if (!open) addRow(column, tillText("Closed at", "أُغلقت في"), detailsTime(*session.closedAt));
    frame.addSection(tillText("Financial Summary", "الملخص المالي"));
    // The figure rows join the ones from addRow(), so rowValue() finds both by label.
    for (auto& row : frame.addFigures(CashSessionRows::of(summary_, tillIsArabic(), count_))) rows_.push_back(std::move(row));
    if (session.notes && !session.notes->isEmpty()) {
        frame.addSection(tillText("Notes", "ملاحظات"));
        auto* notes = new QLabel(*session.notes, body);
        notes->setObjectName(QStringLiteral("posSessionNotes"));
        notes->setWordWrap(true);
        notes->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 8px;")
                                 .arg(theme.colors.surfaceVariant.name()));
        column->addWidget(notes);
    }
    if (!s.movements.empty()) {
        frame.addSection(tillText("Cash Movements", "حركات النقد"));
        for (const db::PosSessionMovement& m : s.movements) {
            frame.addMovement(m);
            ++movementRows_;
        }
    }
    frame.finish();
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    print_ = dialogButton(tillText("Print summary", "طباعة الملخص"), QStringLiteral("printSummaryButton"), this,
                          QStringLiteral("text"));
    print_->setIcon(MaterialIcons::icon(till_icon::print, theme.scheme.primary, 18));
    print_->hide();
    connect(print_, &QPushButton::clicked, this, &PosSessionsViewDetails::printRequested);
    actions->addWidget(print_);
    actions->addWidget(dialogEndButton(tillText("Close", "إغلاق"), QStringLiteral("posSessionDetailsClose"), this,
                                       &QDialog::accept));
    frame.outer->addLayout(actions);
}

// Adds one line to the column and records it. An invalid colour stands for the theme's onSurface;
// bold takes label and value to weight 700, otherwise they are 400 and 500.
void PosSessionsViewDetails::addRow(QVBoxLayout* column, const QString& label, const QString& value, bool bold,
                                    const QColor& color)
{
    QLabel* shown = SessionDialogFrame::addValueRow(column, label, bold ? 700 : 400, value,
                                                    color.isValid() ? color : AppTheme::current().scheme.onSurface,
                                                    bold ? 700 : 500);
    rows_.emplace_back(label, shown);
}

void PosSessionsViewDetails::enablePrint()
{
    print_->show();
}

// Gives the value on screen for a label, which must be in the language the dialog was built in.
// The first row wins if two share a label. A label not found gives an empty string, so hasRow() is
// needed to tell a missing row from an empty value.
QString PosSessionsViewDetails::rowValue(const QString& label) const
{
    for (const auto& [name, value] : rows_) {
        if (name == label) return value->text();
    }
    return {};
}

bool PosSessionsViewDetails::hasRow(const QString& label) const
{
    for (const auto& row : rows_) {
        if (row.first == label) return true;
    }
    return false;
}

}  // namespace orvo
