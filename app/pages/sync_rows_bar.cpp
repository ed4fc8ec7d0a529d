#include "app/pages/sync_rows_bar.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/sync_texts.h"
#include "app/widgets/plain_tool_tip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace orvo {

namespace {
constexpr int kMargin = 16;
constexpr int kSpacing = 12;
constexpr int kBarMinimum = 48;
}  // namespace

SyncRowsBar::SyncRowsBar(SyncProgressService* progress, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("syncRowsBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kMargin, 4, kMargin, 4);
    row->setSpacing(kSpacing);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("syncRowsLabel"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("syncRowsProgress"));
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    bar_->setMinimumWidth(kBarMinimum);
    row->addWidget(label_);
    row->addWidget(bar_, 1);
    setVisible(false);
    if (!progress) return;
    connect(progress, &SyncProgressService::tableRowsChanged, this, &SyncRowsBar::showRows);
    connect(progress, &SyncProgressService::syncingChanged, this, &SyncRowsBar::setRunning);
    running_ = progress->isSyncRunning();
    if (const auto rows = progress->lastTableRows(); rows && running_) showRows(*rows);
}

void SyncRowsBar::showRows(const SyncProgressService::TableRows& rows)
{
    // A table with nothing to bring is no news ("0 of 0").
    if (rows.total <= 0) {
        setVisible(false);
        return;
    }
    const SyncTexts& texts = AppLocalizations::of(this).sync();
    fullText_ = texts.paragraph(texts.tableRows(rows.table, rows.done, rows.total));
    fitText();
    // A bar counts in int: large tables are shown in proportion.
    const qint64 total = std::max<qint64>(rows.total, 1);
    bar_->setRange(0, 1000);
    bar_->setValue(int(std::min<qint64>(rows.done, total) * 1000 / total));
    setVisible(true);
}

void SyncRowsBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitText();
}

void SyncRowsBar::fitText()
{
    // The header gives the line what the search leaves: a line cut short
    // loses the middle of its words, keeping the count at its end, and tells
    // the whole of it on hovering.
    const int room = std::max(0, width() - 2 * kMargin - kSpacing - kBarMinimum);
    // The label measures its own text (shaping, direction marks) a pixel or
    // two wider than the font's elision does: cut until the label fits.
    QString shown = fullText_;
    for (int fit = room; fit > 0; --fit) {
        shown = label_->fontMetrics().elidedText(fullText_, Qt::ElideMiddle, fit);
        label_->setText(shown);
        if (label_->minimumSizeHint().width() <= room) break;
    }
    if (room <= 0) label_->setText(shown = QString());
    label_->setToolTip(shown == fullText_ ? QString() : plainToolTip(fullText_));
    // Read aloud whole, however little of it the header shows.
    label_->setAccessibleName(fullText_);
}

void SyncRowsBar::setRunning(bool on)
{
    running_ = on;
    if (!on) setVisible(false);
}

}  // namespace orvo
