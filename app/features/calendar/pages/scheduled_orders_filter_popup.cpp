// ScheduledOrdersPage: the filter popup under the filter button (grouping,
// the sync-issues monitor, sort key and direction, refresh), mirrored in Arabic.
#include "app/features/calendar/pages/scheduled_orders_page.h"

#include "app/features/calendar/pages/scheduled_orders_proxy.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr int kPopupWidth = 420;

// The popup is a card of the theme: its own light fill under the dark
// theme's light texts could not be read.
QColor cardColor() { return AppTheme::current().cardColor; }

// An invalid tone, the default, falls back to the theme's onSurface; either way readableTone
// settles the ink against the card colour, because the button itself is transparent. The unchecked
// prefix is four spaces, standing in for the tick so the labels keep roughly the same start.
QPushButton* option(const QString& text, bool checked, bool rtl, const QColor& tone = {})
{
    const QColor ink = readableTone(tone.isValid() ? tone : AppTheme::current().scheme.onSurface, cardColor());
    auto* b = new QPushButton((checked ? QStringLiteral("✓  ") : QStringLiteral("    ")) + text);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: %3; padding: 6px; background: transparent; border: none; "
                                    "color: %2; %1 }")
                         .arg(checked ? QStringLiteral("font-weight: 700;") : QString(), ink.name(),
                              rtl ? QStringLiteral("right") : QStringLiteral("left")));
    return b;
}

QLabel* heading(const QString& text)
{
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("font-weight: 700; color: %1; padding: 6px 6px 4px 6px;")
                         .arg(readableTone(AppTheme::current().colors.textSecondary, cardColor()).name()));
    return l;
}

}  // namespace

void ScheduledOrdersPage::showFilterPopup()
{
    // An earlier popup may still be waiting for its deferred deletion. popup_ is a QPointer, so it
    // reads null once that popup is gone.
    if (popup_) popup_->deleteLater();
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("filterPopup"));
    // Closing schedules the deletion for later instead of running it at once. The click handlers
    // below rely on this: they close the popup and then go on using their captures.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setLayoutDirection(layoutDirection());
    popup->setStyleSheet(QStringLiteral("#filterPopup { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(cardColor().name(), AppTheme::current().colors.divider.name()));
    popup->setFixedWidth(kPopupWidth);
    popup_ = popup;

    // The popup owns its rebuild (through the connection below); the rows reach it weakly.
    const auto owned = std::make_shared<std::function<void()>>();
    // The empty lambda exists only to hold the one strong reference, which is released with the
    // connection when the popup dies. A strong copy inside the function itself would form a cycle
    // and never be freed.
    connect(popup, &QObject::destroyed, this, [owned] {});
    const PopupRebuild rebuild = owned;
    *owned = [this, popup, rebuild] { fillFilterPopup(popup, rebuild); };
    (*owned)();

    // Under the button: its start edge in right-to-left, its end edge otherwise; kept on the page.
    const QRect button(filterButton_->mapTo(this, QPoint(0, 0)), filterButton_->size());
    // On a page 1000 wide, a button ending at x 989 gives left = 989 - 420 = 569. In
    // right-to-left, a button starting at 700 would run to 1120, so the next line pulls it back to
    // 1000 - 420 - 8 = 572. The left margin is tested last and wins on a narrow page: at width 400
    // the second step gives -28, and the third makes it 8.
    int left = layoutDirection() == Qt::RightToLeft ? button.left() : button.right() - kPopupWidth;
    if (left + kPopupWidth > width()) left = width() - kPopupWidth - 8;
    if (left < 8) left = 8;
    popup->move(mapToGlobal(QPoint(left, button.bottom() + 4)));
    popup->show();
}

// Lays the popup out afresh from the proxy's current choices.
void ScheduledOrdersPage::fillFilterPopup(QWidget* popup, const PopupRebuild& rebuild)
{
    // A widget takes only one layout, so the old one must go before the new columns are set.
    // Deleting it removes the nested layouts but not the widgets, which are cleared next.
    delete popup->layout();
    // Later: the clicked button is among them.
    for (QWidget* w : popup->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        w->hide();
        // Detached at once, so that the search for children at the end of this method finds just
        // the new widgets while the old ones wait for deletion.
        w->setParent(nullptr);
        w->deleteLater();
    }
    auto* columns = new QHBoxLayout(popup);
    auto* left = new QVBoxLayout;
    addGroupingOptions(popup, left, rebuild);
    left->addStretch();
    // The column has no parent widget until here; adding it hands its buttons and labels over to
    // the popup.
    columns->addLayout(left, 1);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    columns->addWidget(divider);
    auto* right = new QVBoxLayout;
    addSortOptions(popup, right, rebuild);
    right->addStretch();
    columns->addLayout(right, 1);
    // On a rebuild the popup is already on screen, and children added then stay hidden until they
    // are shown. Layouts leave hidden widgets out, so adjustSize must come after this.
    for (QWidget* w : popup->findChildren<QWidget*>()) w->show();
    popup->adjustSize();
}

// The grouping choices, then the sync-issues monitor while there are any.
void ScheduledOrdersPage::addGroupingOptions(QWidget* popup, QVBoxLayout* column, const PopupRebuild& rebuild)
{
    const bool rtl = popup->layoutDirection() == Qt::RightToLeft;
    column->addWidget(heading(t("Group By", "تجميع حسب")));
    const std::pair<const char*, std::pair<const char*, const char*>> groups[] = {
        {"none", {"None", "بدون"}}, {"date", {"Date", "التاريخ"}}, {"customer", {"Customer", "العميل"}},
        {"time_of_day", {"Time of Day", "وقت اليوم"}}};
    for (const auto& [key, text] : groups) {
        auto* b = option(t(text.first, text.second), proxy_->groupingKey() == QLatin1String(key), rtl);
        // The popup is the context object, so the connection ends with it. The choice is stored
        // before the rebuild, which reads it back to place the tick; the popup stays open for
        // further choices.
        connect(b, &QPushButton::clicked, popup, [this, rebuild, k = QString::fromLatin1(key)] {
            proxy_->setGroupingKey(k);
            if (auto r = rebuild.lock()) (*r)();
        });
        column->addWidget(b);
    }
    const int issues = proxy_->countFor(QStringLiteral("sync_issues"));
    // With no issues the column ends after the grouping choices, without a divider or second
    // heading.
    if (issues <= 0) return;
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    column->addWidget(heading(QStringLiteral("Monitoring")));
    auto* b = option(QStringLiteral("⚠ Sync Issues (%1)").arg(issues), proxy_->statusKey() == QLatin1String("sync_issues"),
                     rtl, QColor(0x9C, 0x27, 0xB0));
    b->setObjectName(QStringLiteral("syncIssuesOption"));
    // Unlike the grouping rows this one closes the popup. The open order is dropped before the
    // filter changes, so a chrome refresh set off by a model reset already sees no selection.
    connect(b, &QPushButton::clicked, popup, [this, popup] {
        popup->close();
        selectedOrder_.reset();
        proxy_->setStatusKey(QStringLiteral("sync_issues"));
        refreshChrome();
    });
    column->addWidget(b);
}

// The sort heading with the direction and refresh buttons, then the sort keys.
void ScheduledOrdersPage::addSortOptions(QWidget* popup, QVBoxLayout* column, const PopupRebuild& rebuild)
{
    const bool rtl = popup->layoutDirection() == Qt::RightToLeft;
    auto* sortHead = new QHBoxLayout;
    sortHead->addWidget(heading(t("Sort By", "ترتيب حسب")));
    sortHead->addStretch();
    // Called only within this method, so capturing by reference is fine here. The click handler
    // inside outlives the call and therefore copies what it needs.
    const auto direction = [&](const QString& icon, const QString& tip, bool ascending) {
        auto* b = new QToolButton;
        b->setText(icon);
        b->setToolTip(tip);
        // The chosen direction on a tint of the primary colour; both read on the card.
        QColor tint = AppTheme::current().scheme.primary;
        tint.setAlphaF(0.18);
        // The fill is blended to a plain colour first, because name() writes #rrggbb and would
        // drop the alpha. The text is then toned against this fill, not against the card.
        const QColor fill = proxy_->isAscending() == ascending ? toneOver(tint, cardColor()) : cardColor();
        b->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 4px; "
                                        "padding: 2px 6px; }")
                             .arg(fill.name(), readableTone(AppTheme::current().scheme.onSurface, fill).name()));
        connect(b, &QToolButton::clicked, popup, [this, rebuild, ascending] {
            // Only the direction changes and the key is passed back as it was. The sort keys below
            // do the reverse: from date ascending, a click on Total calls setSort("total", true).
            proxy_->setSort(proxy_->sortKey(), ascending);
            if (auto r = rebuild.lock()) (*r)();
        });
        sortHead->addWidget(b);
    };
    direction(QStringLiteral("↑"), t("Ascending", "تصاعدي"), true);
    direction(QStringLiteral("↓"), t("Descending", "تنازلي"), false);
    auto* refresh = new QToolButton;
    refresh->setText(QStringLiteral("⟳"));
    refresh->setToolTip(t("Refresh", "تحديث"));
    refresh->setStyleSheet(QStringLiteral("QToolButton { background: transparent; color: %1; border: none; padding: 2px 6px; }")
                               .arg(readableTone(AppTheme::current().scheme.onSurface, cardColor()).name()));
    // A full reload, not a quiet one: the loading view takes the list's place until the read ends.
    connect(refresh, &QToolButton::clicked, popup, [this, popup] {
        popup->close();
        reload();
    });
    sortHead->addWidget(refresh);
    column->addLayout(sortHead);
    const std::pair<const char*, std::pair<const char*, const char*>> sorts[] = {
        {"date", {"Date", "التاريخ"}}, {"customer", {"Customer", "العميل"}}, {"total", {"Total", "الإجمالي"}}};
    for (const auto& [key, text] : sorts) {
        auto* b = option(t(text.first, text.second), proxy_->sortKey() == QLatin1String(key), rtl);
        connect(b, &QPushButton::clicked, popup, [this, rebuild, k = QString::fromLatin1(key)] {
            proxy_->setSort(k, proxy_->isAscending());
            if (auto r = rebuild.lock()) (*r)();
        });
        column->addWidget(b);
    }
}

}  // namespace orvo
