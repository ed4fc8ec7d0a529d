/*
 * Shows placeholders, an empty notice or one card per data point, and builds the cards in chunks
 * so that a long list does not hold up the UI thread. showUpTo() sets target_ and drops surplus
 * cards at once; growChunk() adds up to kChunk cards per turn of the event loop until the target
 * is met. Each chunk sits in a box of its own, and the counts in batches_ must add up to the cards
 * in cards_, since both shrink from the end.
 */
#include "app/features/reports/widgets/report_distribution.h"

#include "app/features/reports/services/report_grouping.h"

#include "app/features/reports/widgets/distribution_entry_face.h"
#include "app/features/reports/widgets/report_drill_downs.h"
#include "app/features/reports/widgets/report_tabs.h"
#include "app/features/reports/widgets/report_ui.h"
#include "app/features/reports/widgets/sales_report_page.h"
#include "app/theme/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

ReportDistribution::ReportDistribution(SalesReportPage& page, QWidget* parent) : QWidget(parent), page_(page)
{
    setObjectName(QStringLiteral("salesDistribution"));
    const QColor blue = AppTheme::current().colors.infoLight;
    const auto& s = page.state();
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(ReportUi::sectionTitle(page.tr2("Sales Distribution", "توزيع المبيعات"), blue, 0xe26b), 0,
                       Qt::AlignLeading);
    if (!s.fullDataReady()) {
        auto* grid = new QGridLayout;
        for (int i = 0; i < 4; ++i) grid->addWidget(ReportUi::skeletonCard(80), i / 2, i % 2);
        column_->addLayout(grid);
    } else if (s.report->dataPoints.empty()) {
        column_->addWidget(ReportUi::text(page.tr2("No data available", "لا توجد بيانات متاحة"), 14), 0,
                           Qt::AlignCenter);
    } else {
        points_ = s.report->dataPoints;
        for (const auto& p : points_) largest_ = std::max(largest_, p.value);
        buildEntries();
    }
    column_->addStretch(1);
}

void ReportDistribution::buildEntries()
{
    const QColor blue = AppTheme::current().colors.infoLight;
    more_ = new QPushButton;
    more_->setObjectName(QStringLiteral("distributionMore"));
    more_->setFlat(true);
    more_->setCursor(Qt::PointingHandCursor);
    connect(more_, &QPushButton::clicked, &page_, &SalesReportPage::raiseDistributionLimit);
    moreRow_ = new QWidget;
    auto* row = new QHBoxLayout(moreRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(ReportUi::spinner(14, blue));
    row->addWidget(more_);
    row->addStretch(1);
    // Must be in column_ before showUpTo() runs: growChunk() places each box in front of this row
    // by its index.
    column_->addWidget(moreRow_);
    showUpTo(page_.state().distributionDisplayLimit);
}

void ReportDistribution::showUpTo(int limit)
{
    // The row exists only when there are points; in the loading and empty states a new limit has
    // nothing to act on.
    if (!moreRow_) return;
    target_ = std::clamp(limit, 0, static_cast<int>(points_.size()));
    if (target_ < shown()) {
        QSet<QWidget*> leaving;
        while (shown() > target_) {
            QWidget* card = cards_.back();
            cards_.pop_back();
            Batch& last = batches_.back();
            last.layout->removeWidget(card);
            // deleteLater() waits for the event loop, so the card is hidden now, and its pointer
            // in leaving is still valid for forgetCards().
            card->hide();
            card->deleteLater();
            leaving.insert(card);
            if (--last.count == 0) {
                column_->removeWidget(last.box);
                last.box->hide();
                last.box->deleteLater();
                batches_.pop_back();
            }
        }
        page_.drillDowns().forgetCards(leaving);
    }
    // A queued growChunk() reads the new target_ when its turn comes; calling it here as well
    // would start a second chain.
    if (!pending_) growChunk();
    updateMore();
}

void ReportDistribution::growChunk()
{
    // Cleared before the early return, or a target lowered while the timer waited would keep
    // showUpTo() from growing the list again.
    pending_ = false;
    if (shown() >= target_) return;
    Batch batch;
    batch.box = new QWidget;
    batch.layout = new QVBoxLayout(batch.box);
    batch.layout->setContentsMargins(0, 0, 0, 0);
    batch.layout->setSpacing(column_->spacing());
    const int end = std::min(target_, shown() + kChunk);
    while (shown() < end) {
        const auto& point = points_[static_cast<std::size_t>(shown())];
        // The share is measured against the largest point, not the total: 50 beside a largest of
        // 200 gets 0.25. The test avoids dividing by zero.
        QWidget* card = entryCard(point, largest_ > 0 ? point.value / largest_ : 0.0);
        batch.layout->addWidget(card);
        cards_.push_back(card);
        ++batch.count;
    }
    column_->insertWidget(column_->indexOf(moreRow_), batch.box);
    // Showing a parent brings up its children, but one added to a parent already visible has to be
    // shown itself.
    if (isVisible()) batch.box->show();
    batches_.push_back(batch);
    if (shown() < target_) {
        pending_ = true;
        // Between chunks the event loop can paint and take input. With this as context, the call
        // is dropped if the widget is destroyed first.
        QTimer::singleShot(0, this, &ReportDistribution::growChunk);
    }
}

void ReportDistribution::updateMore()
{
    // Counted from the target, not from the cards built: 120 points with a target of 50 read 70
    // more while chunks are still to come.
    const int left = static_cast<int>(points_.size()) - target_;
    if (left > 0) more_->setText(QStringLiteral("%1 more").arg(left));
    moreRow_->setVisible(left > 0);
}

QWidget* ReportDistribution::entryCard(const SalesDataPoint& point, double share)
{
    const QColor accent = AppTheme::current().colors.infoLight;
    // The grouping the entries were made by: a newly chosen one holds only
    // once its report arrives, and a kept report may be of another.
    const ReportGroupBy groupBy = page_.state().filters.groupBy;
    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 10, 12, 10);
    auto* first = new QHBoxLayout;
    first->addWidget(new DistributionEntryFace({point.label, QString::number(point.count), point.subtitle,
                                                page_.formatCurrency(point.value), accent}),
                     1);
    column->addLayout(first);
    std::optional<DistributionEntryFooter::Margin> margin;
    // Without a cost the footer gets no margin at all rather than one of zero. A value equal to
    // its cost counts as not positive.
    if (point.cost) {
        margin = DistributionEntryFooter::Margin{QStringLiteral("Cost ") + page_.formatCurrency(*point.cost),
                                                 ReportTabs::marginText(page_, point.value, *point.cost),
                                                 point.value - *point.cost > 0};
    }
    column->addWidget(new DistributionEntryFooter(share, accent, std::move(margin)));
    QWidget* card = ReportUi::card(column, AppTheme::current().colors.border, 0, QStringLiteral("distributionEntry"));
    page_.drillDowns().attach(page_, 0, card, first, column, groupBy, ReportGrouping::drillValue(point));
    return card;
}

}  // namespace orvo

#include "moc_report_distribution.cpp"
