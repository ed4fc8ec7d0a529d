/*
 * Draws the expense report page and keeps its figures in step with the chosen period, reference
 * day, grouping and filters. Each control writes its choice into options_ and calls redraw(),
 * which computes the report from expenses_ and hands it to showFigures() for the cards, heading
 * and bars. New data arrives either through setExpenses(), which computes on the spot, or as a
 * prepare() result passed to setPrepared(), which shows the ready figures if the options still
 * match. Both rebuild the category box before drawing, since that step can change
 * options_.category.
 */
#include "app/features/expenses/widgets/expense_reports_view.h"
#include "app/l10n/calendar_locale.h"

#include "app/features/expenses/services/expense_categories.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/utils/search_text.h"
#include "app/widgets/day_picker_dialog.h"
#include "app/widgets/material_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvo {

// One row per group: dot, label, share bar, total and percentage. Painted in
// one widget, so a redraw with hundreds of day groups makes no widgets.
class ExpenseReportBars : public QWidget {
public:
    // Height of a row in pixels. The widget's fixed height, each row's y and the range of rows to
    // repaint all rest on this one value, so rows can't differ in height without changing all
    // three.
    static constexpr int kRow = 40;
    explicit ExpenseReportBars(QWidget* parent) : QWidget(parent) {}
    // The widget takes its height from the number of groups, 12 groups giving 480 pixels, and
    // leaves scrolling to the area around it. No groups give height 0.
    void setRows(std::vector<ExpenseReportGroup> groups, bool byCategory, bool english)
    {
        groups_ = std::move(groups);
        byCategory_ = byCategory;
        english_ = english;
        // The amounts' column is as wide as its widest figure: a total of
        // millions of millions lost its first digits at a fixed width.
        amountWidth_ = kAmountWidth;
        // The width restarts from its minimum above, so the column narrows again when a later
        // report has smaller totals. The 4 extra pixels keep a figure from filling its column
        // exactly.
        for (const ExpenseReportGroup& g : groups_) {
            amountWidth_ =
                std::max(amountWidth_, fontMetrics().horizontalAdvance(CurrencyService::formatMainCurrency(g.total)) + 4);
        }
        setFixedHeight(int(groups_.size()) * kRow);
        // Needed even after the height is set: a new report with as many groups as the last one
        // changes no geometry, and would leave the old rows on screen.
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qt::LayoutDirection d = layoutDirection();
        // Absolute, because the label is drawn with the painter's direction set from its own text.
        // A relative alignment would be mirrored then, and a Latin label on an Arabic page would
        // leave the start edge.
        const Qt::Alignment start = Qt::AlignAbsolute | (d == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        const Qt::Alignment end = d == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight;
        const QRect all = rect();
        // Only the rows in view: grouped by day there may be hundreds.
        const int first = std::max(0, event->rect().top() / kRow);
        // A repaint of y 85 to 199 draws rows 2 to 4. With no groups this is -1 and the loop
        // doesn't run.
        const int last = std::min(int(groups_.size()) - 1, event->rect().bottom() / kRow);
        for (int i = first; i <= last; ++i) {
            const ExpenseReportGroup& g = groups_[std::size_t(i)];
            const int y = i * kRow;
            // Columns are laid out as if left to right and mirrored here for Arabic: in a widget
            // 800 wide, the label at x 24 with width 150 lands at x 626.
            const auto at = [&](int x, int w) { return QStyle::visualRect(d, all, QRect(x, y, w, kRow)); };
            // A pale group colour (the light grey of unknown categories) keeps
            // its hue at a shade that stands out from the card and the track.
            const QColor track = palette().color(QPalette::AlternateBase);
            // The dot lies on the card and the bar on its track, so each is checked against its
            // own ground; one group may show two slightly different shades.
            const QColor dot = visible(QColor::fromRgba(g.color), palette().color(QPalette::Base));
            const QColor fill = visible(QColor::fromRgba(g.color), track);
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            p.drawEllipse(at(4, 12).center(), 6, 6);
            const QString label = byCategory_ ? ExpenseCategories::displayName(g.label, english_) : g.label;
            p.setPen(palette().color(QPalette::Text));
            // The label in its own direction: a Latin category on an Arabic
            // page keeps its ellipsis after the text it cuts.
            p.save();
            p.setLayoutDirection(label.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
            p.drawText(at(24, 150), Qt::AlignVCenter | start, fontMetrics().elidedText(label, Qt::ElideRight, 150));
            p.restore();
            const int barX = 184;
            // The 80 covers what follows the bar besides the amount: a gap of 10, another of 6, 60
            // for the percentage and 4 spare. At width 800 with a 150 amount column the bar gets
            // 386; below 454 it stays at 40.
            const int barW = std::max(40, width() - barX - amountWidth_ - 80);
            // Cuts 16 pixels from the top and bottom of the 40 pixel row, which leaves a bar 8
            // high in its middle.
            const QRect bar = at(barX, barW).adjusted(0, kRow / 2 - 4, 0, -(kRow / 2 - 4));
            p.setPen(Qt::NoPen);
            p.setBrush(track);
            p.drawRoundedRect(bar, 4, 4);
            // The share is a percentage: 25 on a bar of 386 fills 96 pixels. Clamping keeps the
            // fill inside its track whatever share comes in. The rectangle below is mirrored
            // within the bar, so it grows from the right in Arabic.
            const int filled = int(bar.width() * std::clamp(g.share / 100.0, 0.0, 1.0));
            p.setBrush(fill);
            p.drawRoundedRect(QStyle::visualRect(d, bar, QRect(bar.left(), bar.top(), filled, bar.height())), 4, 4);
            p.setPen(palette().color(QPalette::Text));
            p.drawText(at(barX + barW + 10, amountWidth_), Qt::AlignVCenter | end,
                       CurrencyService::formatMainCurrency(g.total));
            p.drawText(at(barX + barW + 16 + amountWidth_, 60), Qt::AlignVCenter | end, ExpenseReport::shareText(g.share));
        }
    }

private:
    static constexpr int kAmountWidth = 150;
    // A colour that already reaches a contrast of 3 against its ground is returned untouched; only
    // a weaker one is shifted, to that same ratio.
    static QColor visible(const QColor& color, const QColor& ground)
    {
        return toneContrast(color, ground) < 3.0 ? readableTone(color, ground, 3.0) : color;
    }

    std::vector<ExpenseReportGroup> groups_;
    bool byCategory_ = true;
    bool english_ = true;
    int amountWidth_ = kAmountWidth;
};

namespace {

// The style is bound to the object name, so labels and boxes placed inside the card don't inherit
// its border and background.
QWidget* card(QWidget* parent)
{
    auto* w = new QFrame(parent);
    w->setObjectName(QStringLiteral("reportCard"));
    w->setStyleSheet(QStringLiteral("#reportCard{background:palette(base);border:1px solid palette(mid);"
                                    "border-radius:12px;}"));
    return w;
}

}  // namespace

// The build order matters: refill() needs the category box, and redraw() needs every widget that
// showFigures() writes to, so both come last. The clock is passed in and read for the starting
// anchor and again for the latest day the picker offers.
ExpenseReportsView::ExpenseReportsView(bool english, std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent), english_(english), now_(std::move(now)),
      askDate_([english](QWidget* parent, const QDate& from, const QDate& last) {
          return DayPickerDialog::ask(parent, {.current = from,
                                               .earliest = QDate(2020, 1, 1),
                                               .latest = last,
                                               .locale = calendarLocale(english)});
      })
{
    setObjectName(QStringLiteral("expenseReportsView"));
    options_.anchor = now_();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(buildHeader());
    column->addWidget(buildPeriodRow());
    column->addWidget(buildFilters());
    column->addWidget(buildSummary());
    heading_ = new QLabel(content);
    heading_->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;"));
    column->addWidget(heading_);
    bars_ = new ExpenseReportBars(content);
    column->addWidget(bars_);
    empty_ = new QLabel(content);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setTextFormat(Qt::RichText);
    column->addWidget(empty_);
    column->addStretch();
    scroll->setWidget(content);
    refill();
    redraw();
}

QString ExpenseReportsView::t(const char* english, const char* arabic) const
{
    return english_ ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
}

QWidget* ExpenseReportsView::buildHeader()
{
    auto* header = card(this);
    auto* row = new QHBoxLayout(header);
    auto* icon = new QLabel(header);
    icon->setPixmap(MaterialIcons::pixmap(0xef3e, palette().color(QPalette::Highlight), 32));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(t("Expense Reports", "تقارير المصروفات"), header);
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
    texts->addWidget(title);
    texts->addWidget(new QLabel(t("Analyze your expense patterns and trends", "تحليل أنماط واتجاهات المصروفات"), header));
    row->addLayout(texts, 1);
    return header;
}

QWidget* ExpenseReportsView::buildPeriodRow()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* periodColumn = new QVBoxLayout;
    periodColumn->addWidget(new QLabel(t("Report Period", "فترة التقرير"), box));
    period_ = new QComboBox(box);
    const std::pair<const char*, std::pair<const char*, const char*>> periods[] = {
        {"week", {"This Week", "هذا الأسبوع"}}, {"month", {"This Month", "هذا الشهر"}},
        {"quarter", {"This Quarter", "هذا الربع"}}, {"year", {"This Year", "هذه السنة"}},
        {"all", {"All time", "كل الوقت"}}};
    // The key is stored as the item's data and is what reaches options_.period, so the report
    // logic never depends on the language of the shown text.
    for (const auto& [key, text] : periods) period_->addItem(t(text.first, text.second), QString::fromLatin1(key));
    // Set before the signal is connected: a redraw at this point would reach labels and bars that
    // don't exist yet. It also means options_.period isn't written here, so its initial value and
    // this index have to name the same period.
    period_->setCurrentIndex(1);
    periodColumn->addWidget(period_);
    row->addLayout(periodColumn, 1);
    referenceBox_ = new QWidget(box);
    auto* refColumn = new QVBoxLayout(referenceBox_);
    refColumn->setContentsMargins(0, 0, 0, 0);
    refColumn->addWidget(new QLabel(t("Reference Date", "التاريخ المرجعي"), referenceBox_));
    reference_ = new QPushButton(referenceBox_);
    reference_->setObjectName(QStringLiteral("referenceDate"));
    // A field that opens the date picker, drawn like the drop-down beside it.
    reference_->setProperty("variant", QStringLiteral("outlined"));
    refColumn->addWidget(reference_);
    row->addWidget(referenceBox_, 1);
    connect(period_, &QComboBox::currentIndexChanged, this, [this] {
        options_.period = period_->currentData().toString();
        redraw();
    });
    connect(reference_, &QPushButton::clicked, this, &ExpenseReportsView::chooseReference);
    return box;
}

QWidget* ExpenseReportsView::buildFilters()
{
    auto* box = card(this);
    auto* column = new QVBoxLayout(box);
    auto* title = new QLabel(t("Filters & Grouping", "التصفية والتجميع"), box);
    title->setStyleSheet(QStringLiteral("font-weight:bold;"));
    column->addWidget(title);
    auto* row = new QHBoxLayout;
    groupBy_ = new QComboBox(box);
    const std::pair<const char*, std::pair<const char*, const char*>> groups[] = {
        {"category", {"Category", "الفئة"}}, {"date", {"Date", "التاريخ"}}, {"week", {"Week", "الأسبوع"}},
        {"month", {"Month", "الشهر"}}};
    // Filled before its signal is connected, since the first item added makes itself current and
    // would trigger a redraw during construction. options_.groupBy therefore keeps its initial
    // value until the user picks.
    for (const auto& [key, text] : groups) groupBy_->addItem(t(text.first, text.second), QString::fromLatin1(key));
    category_ = new QComboBox(box);
    const auto labelled = [&](const QString& text, QWidget* field) {
        auto* c = new QVBoxLayout;
        c->addWidget(new QLabel(text, box));
        c->addWidget(field);
        row->addLayout(c, 1);
    };
    labelled(t("Group By", "تجميع حسب"), groupBy_);
    labelled(t("Category Filter", "تصفية الفئة"), category_);
    column->addLayout(row);
    auto* amounts = new QHBoxLayout;
    min_ = new QLineEdit(box);
    min_->setPlaceholderText(t("Min Amount", "الحد الأدنى للمبلغ"));
    max_ = new QLineEdit(box);
    max_->setPlaceholderText(t("Max Amount", "الحد الأقصى للمبلغ"));
    amounts->addWidget(min_);
    amounts->addWidget(max_);
    column->addLayout(amounts);
    auto* clear = new QPushButton(t("Clear Filters", "مسح التصفية"), box);
    clear->setObjectName(QStringLiteral("clearFilters"));
    column->addWidget(clear);

    connect(groupBy_, &QComboBox::currentIndexChanged, this, [this] {
        options_.groupBy = groupBy_->currentData().toString();
        redraw();
    });
    connect(category_, &QComboBox::currentIndexChanged, this, [this] {
        // An emptied box has index -1 and no data, which would turn the filter into an empty
        // category name.
        if (category_->currentIndex() < 0) return;
        options_.category = category_->currentData().toString();
        redraw();
    });
    // Bounds typed in Arabic or Persian digits are the same bounds.
    connect(min_, &QLineEdit::textChanged, this, [this](const QString& text) {
        bool ok = false;
        const double v = latinNumberText(text.trimmed()).toDouble(&ok);
        options_.minAmount = ok && std::isfinite(v) ? v : 0.0;
        redraw();
    });
    connect(max_, &QLineEdit::textChanged, this, [this](const QString& text) {
        bool ok = false;
        const double v = latinNumberText(text.trimmed()).toDouble(&ok);
        // Without a readable number there is no upper bound at all; 0 can't stand for that, as a
        // typed 0 is a bound of its own.
        options_.maxAmount = ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
        redraw();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        // With signals blocked, the three resets cause one redraw instead of up to three. The
        // slots don't run, so the options they would write are set by hand below. Period and
        // grouping stay as chosen.
        const QSignalBlocker a(category_), b(min_), c(max_);
        category_->setCurrentIndex(0);
        min_->clear();
        max_->clear();
        options_.category = QStringLiteral("all");
        options_.minAmount = 0;
        options_.maxAmount.reset();
        redraw();
    });
    return box;
}

QWidget* ExpenseReportsView::buildSummary()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    const std::tuple<const char*, const char*, char16_t, QColor> cards[] = {
        {"Total Expenses", "إجمالي المصروفات", 0xe227, appColors().error},
        {"Average Expense", "متوسط المصروف", 0xe6e1, appColors().warning},
        {"Total Count", "العدد الإجمالي", 0xe8ef, QColor(0xFF2196F3)}};
    // The position is the contract: showFigures() writes the total to 0, the average to 1 and the
    // count to 2, and summaryText() reads by the same index.
    for (int i = 0; i < 3; ++i) {
        const auto& [en, ar, icon, color] = cards[i];
        auto* c = card(box);
        auto* column = new QVBoxLayout(c);
        auto* iconLabel = new QLabel(c);
        iconLabel->setPixmap(MaterialIcons::pixmap(icon, color, 24));
        column->addWidget(iconLabel);
        column->addWidget(new QLabel(t(en, ar), c));
        summary_[i] = new QLabel(c);
        // The figures keep their card's hue at a shade that reads on the card (amber alone is 1.6:1).
        summary_[i]->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;color:%1;")
                                       .arg(readableTone(color, palette().color(QPalette::Base)).name()));
        // An amount reads left to right; at the card's start edge in Arabic
        // too, under its caption (a bare left alignment follows the text).
        summary_[i]->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (english_ ? Qt::AlignLeft : Qt::AlignRight));
        column->addWidget(summary_[i]);
        row->addWidget(c, 1);
    }
    return box;
}

void ExpenseReportsView::setExpenses(std::vector<Expense> expenses)
{
    expenses_ = std::move(expenses);
    refill();
    redraw();
}

// Works from its arguments alone and touches no widget or member. The list and options are moved
// into the result only after both computations have read them; the options travel along so that
// setPrepared() can tell which choices the figures belong to.
ExpenseReportsView::Prepared ExpenseReportsView::prepare(std::vector<Expense> expenses, ExpenseReportOptions options)
{
    Prepared out;
    out.categories = ExpenseReport::categories(expenses);
    out.figures = ExpenseReport::compute(expenses, options);
    out.expenses = std::move(expenses);
    out.options = std::move(options);
    return out;
}

void ExpenseReportsView::setPrepared(Prepared prepared)
{
    expenses_ = std::move(prepared.expenses);
    // Has to precede the comparison: if the filtered category is missing from the new list, this
    // resets it to "all", the options no longer match, and the figures are computed again.
    refill(prepared.categories);
    // A choice made since (or a category no longer there) is drawn anew.
    if (options_ == prepared.options) showFigures(std::move(prepared.figures));
    else redraw();
}

void ExpenseReportsView::refill()
{
    refill(ExpenseReport::categories(expenses_));
}

// Rebuilds the box around the current choice without drawing; callers do that afterwards. Items
// carry the stored name as data and show the translated one.
void ExpenseReportsView::refill(const QStringList& categories)
{
    // Without this, clearing the box and adding the first item would fire the slot, set the filter
    // to "all" and lose the user's category before it is looked up below.
    const QSignalBlocker blocker(category_);
    category_->clear();
    category_->addItem(t("All Categories", "جميع الفئات"), QStringLiteral("all"));
    for (const QString& name : categories)
        category_->addItem(ExpenseCategories::displayName(name, english_), name);
    const int at = category_->findData(options_.category);
    if (at >= 0) category_->setCurrentIndex(at);
    else options_.category = QStringLiteral("all");
}

// A cancelled picker leaves the anchor as it was. Today is read afresh at each opening, so a page
// left open past midnight offers the new day.
void ExpenseReportsView::chooseReference()
{
    if (!askDate_) return;
    const auto date = askDate_(this, options_.anchor.date(), now_().date());
    if (!date) return;
    // The chosen day at the reference's time of day: a week runs from that time on its Monday.
    options_.anchor = QDateTime(*date, options_.anchor.time());
    redraw();
}

QString ExpenseReportsView::summaryText(int card) const
{
    return summary_[card]->text();
}

// Defined here because the conversion to QWidget needs the full bars class, which lives in this
// source file.
QWidget* ExpenseReportsView::barsWidget() const
{
    return bars_;
}

// Recomputes from the whole list on every change, including each character typed into an amount
// bound. The category box isn't rebuilt.
void ExpenseReportsView::redraw()
{
    showFigures(ExpenseReport::compute(expenses_, options_));
}

// Expects figures computed for the present options_, since the heading, the reference day and the
// label style are taken from the current choices and not from the figures.
void ExpenseReportsView::showFigures(ExpenseReportFigures figures)
{
    figures_ = std::move(figures);
    referenceBox_->setVisible(options_.period != QLatin1String("all"));
    // Arabic in its own order and month names ("2 يناير، 2027"), as the other cards write a day.
    reference_->setText(cardDay(english_, options_.anchor.date(), QStringLiteral("MMM d, yyyy")));
    summary_[0]->setText(CurrencyService::formatMainCurrency(figures_.total));
    summary_[1]->setText(CurrencyService::formatMainCurrency(figures_.average));
    summary_[2]->setText(QString::number(figures_.count));
    heading_->setText(t("Expenses by ", "المصروفات حسب ") + groupBy_->currentText());
    bars_->setRows(figures_.groups, options_.groupBy == QLatin1String("category"), english_);
    // Exactly one of the bars and the empty message is visible, decided by whether there are
    // groups.
    bars_->setVisible(!figures_.groups.empty());
    empty_->setVisible(figures_.groups.empty());
    empty_->setText(QStringLiteral("<p style='font-size:40px;color:gray;'>&#x1F4CA;</p><p>%1</p>")
                        .arg(t("No expenses found for the selected period",
                               "لم يتم العثور على مصروفات للفترة المحددة")));
}

}  // namespace orvo

#include "moc_expense_reports_view.cpp"
