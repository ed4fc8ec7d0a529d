/*
 * Draws a popup of filter options and reports each choice through callbacks. The constructor and
 * every option click end in rebuild, which discards the widgets and creates them again from
 * status_ and groupBy_, so the mark follows those two fields. Choosing an option keeps the popup
 * open, while the refresh button closes it. Because closing also deletes it, the popup must be
 * created with new and not used afterwards.
 */
#include "app/features/recurring/widgets/recurring_filter_popup.h"

#include "app/widgets/document_list/orders_filter_popup.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

// status and groupBy are the lowercase values, such as "active", not the labels. The match is
// exact, so another spelling leaves its column with no option marked.
RecurringFilterPopup::RecurringFilterPopup(bool subscriptionsTab, QString status, QString groupBy,
                                           RecurringFilterCallbacks callbacks, QWidget* parent)
    : QFrame(parent, Qt::Popup),
      subscriptionsTab_(subscriptionsTab),
      status_(std::move(status)),
      groupBy_(std::move(groupBy)),
      callbacks_(std::move(callbacks))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("recurringFilterPopup"));
    setFixedWidth(kWidth);
    // The direction is read once for this style sheet, so it must be settled, through the parent
    // or the application, before construction.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    setStyleSheet(QStringLiteral("#recurringFilterPopup{background:palette(base);border:1px solid palette(mid);"
                                 "border-radius:12px;} #recurringFilterPopup QPushButton{text-align:%1;border:none;"
                                 "padding:5px 4px;font-size:13px;} #recurringFilterPopup QPushButton:hover{"
                                 "background:palette(alternate-base);}")
                      .arg(rtl ? QStringLiteral("right") : QStringLiteral("left")));
    rebuild();
}

// Static, so the place can be worked out before a popup exists; the fixed kWidth stands in for a
// measured width.
QPoint RecurringFilterPopup::positionUnder(const QRect& anchor, Qt::LayoutDirection direction)
{
    return OrdersFilterPopup::positionUnder(anchor, direction, kWidth);
}

void RecurringFilterPopup::addOption(QVBoxLayout* column, const QString& label, bool selected,
                                     std::function<void()> tap)
{
    auto* option = new QPushButton(label, this);
    // The label doubles as the object name, which is how choose finds the button.
    option->setObjectName(label);
    option->setIcon(selected ? MaterialIcons::icon(0xe5ca, palette().color(QPalette::Highlight), 16) : QIcon());
    option->setIconSize(QSize(16, 16));
    // Without an icon the text would start further out, so 24 pixels of padding on the reading
    // side make up for the 16-pixel icon and its gap.
    if (!selected)
        option->setStyleSheet(layoutDirection() == Qt::RightToLeft ? QStringLiteral("padding-right:24px;")
                                                                   : QStringLiteral("padding-left:24px;"));
    QFont font = option->font();
    font.setWeight(selected ? QFont::Medium : QFont::Normal);
    option->setFont(font);
    option->setCursor(Qt::PointingHandCursor);
    // tap stores the new value before rebuild draws from it; in the reverse order the mark would
    // stay on the old option.
    connect(option, &QPushButton::clicked, this, [this, tap = std::move(tap)] {
        tap();
        rebuild();
    });
    column->addWidget(option);
}

void RecurringFilterPopup::rebuild()
{
    // Called from an option's own click: the old widgets go later.
    delete layout();
    // Runs before new widgets are made, or it would remove those too. Direct children suffice, as
    // deeper ones go with their parents. Clearing the name matters because deletion is delayed:
    // choose could otherwise find an old button by its label.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setObjectName(QString());
        child->deleteLater();
    }
    // A widget holds one layout at a time, so this one takes effect only because the previous one
    // was deleted above.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    auto* heading = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Status"), this);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    heading->addWidget(title, 1);
    auto* refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("refresh"));
    refresh->setAutoRaise(true);
    refresh->setIcon(MaterialIcons::icon(0xe5d5, palette().color(QPalette::Text), 18));
    refresh->setToolTip(QStringLiteral("Refresh"));
    connect(refresh, &QToolButton::clicked, this, [this] {
        // Copied before close() gives the popup up for deletion, so the handler runs with the
        // panel gone and without reading callbacks_.
        auto onRefresh = callbacks_.onRefresh;
        close();
        if (onRefresh) onRefresh();
    });
    heading->addWidget(refresh);
    left->addLayout(heading);
    const std::pair<const char*, const char*> statuses[] = {{"All", "all"}, {"Active", "active"}, {"Inactive", "inactive"}};
    for (const auto& [label, value] : statuses) {
        const QString v = QString::fromLatin1(value);
        addOption(left, QString::fromLatin1(label), status_ == v, [this, v] {
            // The field changes first, so a callback that reads status() already sees the new
            // value. An unset callback is skipped and the choice still shows.
            status_ = v;
            if (callbacks_.onStatusChanged) callbacks_.onStatusChanged(v);
        });
    }
    left->addStretch(1);
    row->addLayout(left, 1);
    if (subscriptionsTab_) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFixedHeight(140);
        row->addWidget(line, 0, Qt::AlignTop);
        auto* right = new QVBoxLayout;
        right->setSpacing(2);
        auto* group = new QLabel(QStringLiteral("Group By"), this);
        group->setFont(bold);
        // The other heading shares its line with the refresh button; matching that height lets the
        // options of both columns start level.
        group->setMinimumHeight(refresh->sizeHint().height());
        right->addWidget(group);
        const std::pair<const char*, const char*> groupings[] = {
            {"None", "none"}, {"Service", "service"}, {"Plan", "plan"}, {"Customer", "customer"}};
        for (const auto& [label, value] : groupings) {
            const QString v = QString::fromLatin1(value);
            addOption(right, QString::fromLatin1(label), groupBy_ == v, [this, v] {
                groupBy_ = v;
                if (callbacks_.onGroupByChanged) callbacks_.onGroupByChanged(v);
            });
        }
        right->addStretch(1);
        row->addLayout(right, 1);
    }
    // The width is fixed, so this fits only the height to the rebuilt content.
    adjustSize();
}

// click() runs the handlers before returning, so status() or groupBy() is up to date on true.
// Labels are matched exactly, and without the subscriptions tab "Plan" finds no button and gives
// false.
bool RecurringFilterPopup::choose(const QString& label)
{
    auto* option = findChild<QPushButton*>(label);
    if (!option) return false;
    option->click();
    return true;
}

}  // namespace orvo

#include "moc_recurring_filter_popup.cpp"
