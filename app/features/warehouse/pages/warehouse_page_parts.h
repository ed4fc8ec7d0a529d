// The body shown while a warehouse page loads: a small turning ring in its
// centre. UI thread; owned by the given parent.
#pragma once

#include "app/pages/busy_spinner.h"
#include "app/theme/app_theme.h"

#include <QVBoxLayout>
#include <QWidget>

namespace orvo {

inline QWidget* makeLoadingRing(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("loadingRing"));
    auto* layout = new QVBoxLayout(box);
    auto* ring = new BusySpinner(28, box);
    ring->setColor(AppTheme::current().scheme.primary);
    layout->addWidget(ring, 0, Qt::AlignCenter);
    return box;
}

}  // namespace orvo
