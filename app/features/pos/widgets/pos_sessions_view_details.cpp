#include "app/features/pos/widgets/pos_sessions_view.h"

#include "app/data/app_database.h"
#include "app/features/pos/services/cash_session_service.h"
#include "app/features/pos/widgets/till_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>

// The details dialog of the sessions history: the figures of one session,
// read when it is made, and its cash movements.
namespace orvo {

namespace {

constexpr char16_t kDetailsPosIcon = 0xe8a1;      // point of sale
constexpr char16_t kDetailsReceiptIcon = 0xe8b0;  // receipt
constexpr char16_t kDetailsAddIcon = 0xe147;      // add_circle
constexpr char16_t kDetailsRemoveIcon = 0xe15c;   // remove_circle

QString detailsTime(const sql::DateTime& at)
{
    return QLocale(QLocale::English).toString(at.toQDateTime(), QStringLiteral("MMM dd, yyyy HH:mm"));
}

}  // namespace

PosSessionsViewDetails::PosSessionsViewDetails(AppDatabase& db, const db::PosSession& session, QWidget* parent)
    : QDialog(parent)
{
    const CashSessionSummary s = CashSessionService(db).summary(session);
    const ThemeData& theme = AppTheme::current();
    const bool open = !session.closedAt.has_value();
    const auto money = [](double v) { return CurrencyService::formatMainCurrency(v); };
    setObjectName(QStringLiteral("posSessionDetails"));
    setWindowTitle(tillText("Session Details", "تفاصيل الجلسة"));
    setModal(true);
    setLayoutDirection(tillIsArabic() ? Qt::RightToLeft : Qt::LeftToRight);
    setFixedWidth(400);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcons::icon(open ? kDetailsPosIcon : kDetailsReceiptIcon, theme.scheme.primary, 24).pixmap(24, 24));
    auto* title = new QLabel(windowTitle(), this);
    title->setProperty("textStyle", QStringLiteral("titleMedium"));
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    outer->addLayout(titleRow);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    // Room for the scroll bar, which the style draws over the content.
    column->setContentsMargins(0, 8, 14, 8);
    column->setSpacing(8);
    addRow(column, tillText("Status", "الحالة"), open ? tillText("Open", "فتح") : tillText("Closed", "مغلقة"), false,
           open ? theme.scheme.primary : theme.colors.textSecondary);
    addRow(column, tillText("Opened at", "فُتحت في"), detailsTime(session.openedAt));
    if (!open) addRow(column, tillText("Closed at", "أُغلقت في"), detailsTime(*session.closedAt));
    addHeading(column, tillText("Financial Summary", "الملخص المالي"));
    addRow(column, tillText("Opening balance", "الرصيد الافتتاحي"), money(session.openingBalance));
    addRow(column, tillText("Total sales", "إجمالي المبيعات"), money(s.totalSales));
    addRow(column, tillText("Orders", "الطلبات"), QString::number(s.ordersCount));
    if (s.returnsTotal > 0) {
        addRow(column, QStringLiteral("%1 (%2)").arg(tillText("Returns", "مرتجعات")).arg(s.returnsCount),
               QStringLiteral("-") + money(s.returnsTotal), false, theme.colors.error);
    }
    if (s.cashIn > 0) addRow(column, tillText("Cash In", "إيداع نقدي"), QStringLiteral("+") + money(s.cashIn), false, theme.colors.success);
    if (s.cashOut > 0) addRow(column, tillText("Cash Out", "صرف نقدي"), QStringLiteral("-") + money(s.cashOut), false, theme.colors.error);
    addHeading(column, QString());
    // An open session shows what its documents give now; a closed one what was stored at closing.
    const double computed = s.expectedClosingBalance;
    const double expected = open ? computed : session.expectedClosingBalance.value_or(computed);
    addRow(column, tillText("Expected closing balance", "الرصيد المتوقع عند الإغلاق"), money(expected), true);
    if (!open) {
        addRow(column, tillText("Actual closing balance", "الرصيد الفعلي عند الإغلاق"),
               money(session.actualClosingBalance.value_or(0.0)), true);
        // Against the expected balance shown above, as the card counts it.
        if (session.actualClosingBalance && *session.actualClosingBalance - expected != 0.0) {
            const double gap = *session.actualClosingBalance - expected;
            addRow(column, tillText("Discrepancy", "الفرق"), money(gap), true,
                   gap > 0 ? theme.colors.success : theme.colors.error);
        }
    }
    if (session.notes && !session.notes->isEmpty()) {
        addHeading(column, tillText("Notes", "ملاحظات"));
        auto* notes = new QLabel(*session.notes, body);
        notes->setObjectName(QStringLiteral("posSessionNotes"));
        notes->setWordWrap(true);
        notes->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 8px;")
                                 .arg(theme.colors.surfaceVariant.name()));
        column->addWidget(notes);
    }
    if (!s.movements.empty()) {
        addHeading(column, tillText("Cash Movements", "حركات النقد"));
        for (const db::PosSessionMovement& m : s.movements) {
            const bool in = m.type == QLatin1String(CashSessionService::kCashIn);
            const QColor color = in ? theme.colors.success : theme.colors.error;
            auto* row = new QHBoxLayout;
            auto* mark = new QLabel(body);
            mark->setPixmap(MaterialIcons::icon(in ? kDetailsAddIcon : kDetailsRemoveIcon, color, 18).pixmap(18, 18));
            auto* time = new QLabel(m.createdAt.toQDateTime().toString(QStringLiteral("HH:mm")), body);
            const QString reasonText = m.reason.value_or(in ? QStringLiteral("Cash In") : QStringLiteral("Cash Out"));
            auto* reason = new QLabel(body);
            reason->setText(reason->fontMetrics().elidedText(reasonText, Qt::ElideRight, 180));
            auto* amount = new QLabel((in ? QStringLiteral("+") : QStringLiteral("-")) + money(m.amount), body);
            amount->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(color.name()));
            row->addWidget(mark);
            row->addWidget(time);
            row->addWidget(reason, 1);
            row->addWidget(amount);
            column->addLayout(row);
            ++movementRows_;
        }
    }
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* close = new QPushButton(tillText("Close", "إغلاق"), this);
    close->setObjectName(QStringLiteral("posSessionDetailsClose"));
    close->setProperty("variant", QStringLiteral("text"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(close);
    outer->addLayout(actions);
    // As tall as the figures up to what fits a small screen; styled fonts grow
    // the rows once polished, so a little extra keeps short sessions unscrolled.
    scroll->setMinimumHeight(std::min(540, body->sizeHint().height() + 60));
}

void PosSessionsViewDetails::addRow(QVBoxLayout* column, const QString& label, const QString& value, bool bold,
                                    const QColor& color)
{
    const QColor secondary = AppTheme::current().colors.textSecondary;
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(label);
    name->setStyleSheet(QStringLiteral("color: %1; font-weight: %2;").arg(secondary.name()).arg(bold ? 700 : 400));
    auto* shown = new QLabel(value);
    shown->setStyleSheet(QStringLiteral("color: %1; font-weight: %2;")
                             .arg((color.isValid() ? color : AppTheme::current().scheme.onSurface).name())
                             .arg(bold ? 700 : 500));
    row->addWidget(name, 1);
    row->addWidget(shown);
    column->addLayout(row);
    rows_.emplace_back(label, shown);
}

void PosSessionsViewDetails::addHeading(QVBoxLayout* column, const QString& text)
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors.divider.name()));
    column->addWidget(line);
    if (text.isEmpty()) return;
    auto* heading = new QLabel(text);
    heading->setProperty("textStyle", QStringLiteral("titleSmall"));
    column->addWidget(heading);
}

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
