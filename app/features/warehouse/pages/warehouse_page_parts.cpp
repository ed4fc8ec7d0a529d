/*
 * Builds the themed pieces of a warehouse page's header and body, and turns notices of table
 * changes into one batched callback. A builder that uses the theme's colours reads them once and
 * fixes them in the style sheet or icon, so a finished widget keeps the colours it was built with.
 * Callers put the returned widgets into their own layouts. watchTablesOf keeps working after it
 * returns, through a timer owned by the page and a subscription owned by the caller.
 */
#include "app/features/warehouse/pages/warehouse_page_parts.h"

#include "app/data/app_database.h"
#include "app/pages/busy_spinner.h"
#include "base/sqlite/connection.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QFontInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

QWidget* makeLoadingRing(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("loadingRing"));
    auto* layout = new QVBoxLayout(box);
    auto* ring = new BusySpinner(28, box);
    ring->setColor(AppTheme::current().scheme.primary);
    // The alignment keeps the ring at its own size in the middle; without it the layout would
    // stretch it over the whole box.
    layout->addWidget(ring, 0, Qt::AlignCenter);
    return box;
}

}  // namespace

PageHeaderBar makePageHeader(QWidget* parent, const QString& objectName, int sideMargin, int topMargin)
{
    auto* header = new QFrame(parent);
    header->setObjectName(objectName);
    // The selector limits the line to this frame. QLabel is a QFrame too, so without the name each
    // label in the header would get a line of its own.
    header->setStyleSheet(QStringLiteral("QFrame#%1 { border-bottom: 1px solid %2; }").arg(objectName, appColors().border.name()));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(sideMargin, topMargin, sideMargin, topMargin);
    return {header, row};
}

QLabel* makePageTitle(QWidget* parent, const QString& text, double scale, int pixels)
{
    auto* title = new QLabel(text, parent);
    QFont semi = title->font();
    semi.setWeight(QFont::DemiBold);
    // QFontInfo gives the size in pixels even where the font was set in points and its own
    // pixelSize() is -1. At 14 pixels and a scale of 1.25 the title is 17.5, rounded to 18.
    semi.setPixelSize(pixels > 0 ? pixels : qRound(QFontInfo(semi).pixelSize() * scale));
    title->setFont(semi);
    return title;
}

QLabel* makeCountBadge(QWidget* parent, const QString& text)
{
    auto* badge = new QLabel(text, parent);
    badge->setObjectName(QStringLiteral("countBadge"));
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 1px 8px;").arg(appColors().surfaceVariant.name()));
    return badge;
}

QToolButton* makeHeaderIconButton(QWidget* parent, const QString& objectName, char16_t icon, const QString& tip)
{
    auto* b = new QToolButton(parent);
    if (!objectName.isEmpty()) b->setObjectName(objectName);
    b->setIcon(MaterialIcons::icon(icon, appColors().textSecondary, 20));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

QFrame* makeHeaderDivider(QWidget* parent, const QString& objectName, int height, const QColor& colour)
{
    auto* divider = new QFrame(parent);
    divider->setObjectName(objectName);
    divider->setFixedSize(1, height);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
    return divider;
}

QStackedWidget* makeLoadingStack(QWidget* parent)
{
    auto* stack = new QStackedWidget(parent);
    // The first widget added becomes the current one, so the ring shows at index 0 and a page's
    // own states start at 1.
    stack->addWidget(makeLoadingRing(stack));
    return stack;
}

QPushButton* makeHeaderAddButton(QWidget* parent, const QString& objectName, const QString& text)
{
    // Drawn on the primary fill, so in the colour made for it (dark on the dark theme's light grey).
    auto* add = new QPushButton(MaterialIcons::icon(0xe145, AppTheme::current().scheme.onPrimary, 18), text, parent);
    add->setObjectName(objectName);
    add->setToolTip(text);
    return add;
}

EmptyState makeEmptyState(QWidget* parent, char16_t icon, const QString& text, QWidget* action)
{
    auto* empty = new QWidget(parent);
    auto* layout = new QVBoxLayout(empty);
    layout->addStretch(1);
    auto* picture = new QLabel(empty);
    picture->setPixmap(MaterialIcons::pixmap(icon, appColors().textSecondary, 64));
    picture->setAlignment(Qt::AlignCenter);
    auto* line = new QLabel(text, empty);
    line->setObjectName(QStringLiteral("emptyText"));
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    layout->addWidget(line);
    if (action) {
        // The empty state now owns the button, which is deleted with it.
        action->setParent(empty);
        layout->addWidget(action, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    return {empty, line};
}

QWidget* makeCardListBox(QWidget* parent, QListView* list, const QString& objectName, QAbstractItemModel* model,
                         QAbstractItemDelegate* delegate, QMargins margins)
{
    list->setObjectName(objectName);
    list->setStyleSheet(QStringLiteral("QListView#%1 { background: transparent; }").arg(objectName));
    // The view owns neither the model nor the delegate, so the caller has to keep both alive while
    // the list uses them.
    list->setModel(model);
    list->setItemDelegate(delegate);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Rows may differ in height; with uniform sizes the view would measure one row and use that
    // for the rest.
    list->setUniformItemSizes(false);
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->addWidget(list);
    return box;
}

std::unique_ptr<sql::ChangeSubscription> watchTablesOf(QObject* owner, AppDatabase& db, QStringList tables,
                                                       std::function<void()> changed)
{
    auto* batch = new QTimer(owner);
    batch->setSingleShot(true);
    // Starting a pending timer again only re-arms it, so three commits within one turn of the loop
    // end in a single call of `changed`, made once control is back in the loop.
    batch->setInterval(0);
    QObject::connect(batch, &QTimer::timeout, owner, std::move(changed));
    QPointer<QTimer> guard(batch);
    return std::make_unique<sql::ChangeSubscription>(
        db.connection().subscribe([guard, tables = std::move(tables)](const QSet<QString>& touched) {
            // The caller holds the subscription and may keep it longer than the owner, which takes
            // the timer with it.
            if (!guard) return;
            for (const QString& table : tables) {
                if (touched.contains(table)) {
                    guard->start();
                    return;
                }
            }
        }));
}

}  // namespace orvo
