#include "app/pages/sync_rows_bar.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/sync_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace orvo {

SyncRowsBar::SyncRowsBar(SyncProgressService* progress, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("syncRowsBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(12);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("syncRowsLabel"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("syncRowsProgress"));
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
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
    label_->setText(texts.paragraph(texts.tableRows(rows.table, rows.done, rows.total)));
    // A bar counts in int: large tables are shown in proportion.
    const qint64 total = std::max<qint64>(rows.total, 1);
    bar_->setRange(0, 1000);
    bar_->setValue(int(std::min<qint64>(rows.done, total) * 1000 / total));
    setVisible(true);
}

void SyncRowsBar::setRunning(bool on)
{
    running_ = on;
    if (!on) setVisible(false);
}

}  // namespace orvo
