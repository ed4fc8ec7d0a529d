// The pane a people page shows while its read runs on a worker: a small
// endless progress bar in the middle. UI thread; owned by `parent`.
#pragma once

#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace orvo {

inline QWidget* makeHrLoadingPane(QWidget* parent)
{
    auto* pane = new QWidget(parent);
    auto* progress = new QProgressBar(pane);
    progress->setRange(0, 0);
    progress->setMaximumWidth(160);
    (new QVBoxLayout(pane))->addWidget(progress, 0, Qt::AlignCenter);
    return pane;
}

}  // namespace orvo
