/*
 * Lays the given cells in one horizontal layout with separators between them and puts a divider
 * underneath; the row becomes the parent of each cell.
 */
#include "app/features/settings/widgets/settings_row.h"

#include "app/theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvo {

namespace {

QFrame* line(QWidget* parent, bool vertical)
{
    auto* f = new QFrame(parent);
    f->setObjectName(vertical ? QStringLiteral("rowSeparator") : QStringLiteral("rowDivider"));
    if (vertical) f->setFixedWidth(1);
    else f->setFixedHeight(1);
    // A plain QFrame paints no background of its own, so the palette colour shows only with this
    // on.
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, AppTheme::current().colors.border);
    f->setPalette(pal);
    return f;
}

}  // namespace

SettingsRow::SettingsRow(const QList<QWidget*>& cells, QWidget* parent) : QWidget(parent), cells_(cells)
{
    setObjectName(QStringLiteral("settingsRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    for (int i = 0; i < cells_.size(); ++i) {
        if (i > 0) {
            row->addWidget(line(this, true));
            ++separators_;
        }
        cells_[i]->setParent(this);
        // Cells share the width by equal stretch and separators keep their 1 px: three cells get
        // two separators.
        row->addWidget(cells_[i], 1);
    }
    column->addLayout(row);
    column->addWidget(line(this, false));
}

}  // namespace orvo

#include "moc_settings_row.cpp"
