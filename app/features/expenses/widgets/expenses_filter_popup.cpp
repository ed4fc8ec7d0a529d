/*
 * Builds the popup's content from three stored values (grouping, sort order, deleted flag) and
 * builds it again after every pick. A click handler stores the new value, calls rebuild(), which
 * retires the old widgets and has buildGrouping() and buildSorting() mark the choices afresh, and
 * last runs the matching callback if one is set. Each option's label or tooltip is also its object
 * name, which is how choose() finds the button to click.
 */
#include "app/features/expenses/widgets/expenses_filter_popup.h"

#include "app/widgets/document_list/orders_filter_popup.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Shared with the constructor and leftEdge(), so the place is worked out for the width the popup
// really has.
constexpr int kWidth = OrdersFilterPopup::kWidth;

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size:13px;font-weight:bold;"));
    return label;
}

QFrame* line(QFrame::Shape shape, QWidget* parent)
{
    auto* divider = new QFrame(parent);
    divider->setFrameShape(shape);
    divider->setStyleSheet(QStringLiteral("color:palette(mid);"));
    return divider;
}

}  // namespace

ExpensesFilterPopup::ExpensesFilterPopup(ExpenseGroupingType grouping, ExpenseSortOrder sortOrder, bool showDeleted,
                                         ExpensesFilterCallbacks callbacks, bool english, QWidget* parent)
    : QFrame(parent, Qt::Popup), grouping_(grouping), sortOrder_(sortOrder), showDeleted_(showDeleted),
      callbacks_(std::move(callbacks)), english_(english)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The style sheet below selects by this name; renaming one without the other loses the frame
    // and the flat buttons.
    setObjectName(QStringLiteral("expensesFilterPopup"));
    setFixedWidth(kWidth);
    setStyleSheet(QStringLiteral("#expensesFilterPopup{background:palette(base);border:1px solid palette(mid);"
                                 "border-radius:12px;} #expensesFilterPopup QPushButton{text-align:%1;border:none;"
                                 // Choices on the popup's ground: the program-wide button fill
                                 // would make every choice but the chosen one look pressed.
                                 "background:transparent;color:palette(text);padding:6px 4px;font-size:13px;}"
                                 " #expensesFilterPopup QPushButton:hover{background:palette(alternate-base);}")
                      .arg(english ? QStringLiteral("left") : QStringLiteral("right")));
    setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
    rebuild();
}

QString ExpensesFilterPopup::t(const char* english, const char* arabic) const
{
    return english_ ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
}

// QRect::right() is the last pixel inside, hence the + 1. Were kWidth 300, a button over pixels
// 700 to 739 in an 800 wide window would give 440 left-to-right; right-to-left it starts at 700,
// would end at 1000 and is pulled back to 492. The lower bound is checked last, so in a window too
// narrow for both margins the left one wins.
int ExpensesFilterPopup::leftEdge(const QRect& button, int windowWidth, Qt::LayoutDirection direction)
{
    int left = direction == Qt::RightToLeft ? button.left() : button.right() + 1 - kWidth;
    if (left + kWidth > windowWidth) left = windowWidth - kWidth - 8;
    if (left < 8) left = 8;
    return left;
}

// The old layout must go first, since a widget takes no second layout while it has one. Deleting a
// layout leaves its widgets alive as children of the popup, so the loop retires them one by one.
void ExpensesFilterPopup::rebuild()
{
    // Called from an option's own click: the old widgets go later.
    delete layout();
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Deletion waits for the event loop: hiding keeps the old widgets from showing until then,
        // and clearing the name keeps choose() from finding an old button beside its replacement.
        child->hide();
        child->setObjectName(QString());
        child->deleteLater();
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    buildGrouping(left);
    buildSorting(right);
    row->addLayout(left, 1);
    row->addWidget(line(QFrame::VLine, this));
    row->addLayout(right, 1);
    adjustSize();
}

void ExpensesFilterPopup::buildGrouping(QVBoxLayout* column)
{
    column->addWidget(heading(t("Group By", "تجميع حسب"), this));
    column->addWidget(line(QFrame::HLine, this));
    const std::pair<QString, ExpenseGroupingType> options[] = {
        {t("No Grouping", "بدون تجميع"), ExpenseGroupingType::none},
        {t("By Category", "حسب الفئة"), ExpenseGroupingType::category},
        {t("By Date", "حسب التاريخ"), ExpenseGroupingType::date},
        {t("By Month", "حسب الشهر"), ExpenseGroupingType::month}};
    const QColor primary = palette().color(QPalette::Highlight);
    for (const auto& [label, value] : options) {
        const bool selected = grouping_ == value;
        auto* option = new QPushButton(label, this);
        // The key choose() looks for, so it changes with the language.
        option->setObjectName(label);
        option->setIcon(selected ? MaterialIcons::icon(0xe5ca, primary, 16) : QIcon());
        option->setIconSize(QSize(16, 16));
        QString style = selected ? QStringLiteral("color:%1;font-weight:600;").arg(primary.name())
                                 : QStringLiteral("font-weight:400;");
        // The wider padding takes the room of the check mark an unchosen option lacks, on the side
        // where the text starts.
        if (!selected) style += english_ ? QStringLiteral("padding-left:24px;") : QStringLiteral("padding-right:24px;");
        option->setStyleSheet(style);
        option->setCursor(Qt::PointingHandCursor);
        // Both the new state and the new widgets are in place before the callback runs. The
        // clicked button is only scheduled for deletion by rebuild(), so this lambda and its
        // captured value are still alive afterwards.
        connect(option, &QPushButton::clicked, this, [this, value = value] {
            grouping_ = value;
            rebuild();
            if (callbacks_.onGroupingChanged) callbacks_.onGroupingChanged(value);
        });
        column->addWidget(option);
    }
    column->addStretch();
}

void ExpensesFilterPopup::buildSorting(QVBoxLayout* column)
{
    auto* head = new QHBoxLayout;
    head->addWidget(heading(t("Sort By", "ترتيب حسب"), this));
    head->addStretch();
    const QColor primary = palette().color(QPalette::Highlight);
    // Captures by reference because it is called only within this method; the click handler inside
    // outlives the method and therefore copies the order.
    const auto toggle = [&](char16_t icon, ExpenseSortOrder order, const QString& tip) {
        const bool selected = sortOrder_ == order;
        auto* button = new QToolButton(this);
        button->setObjectName(tip);
        QColor idle = palette().color(QPalette::Text);
        idle.setAlphaF(0.6);
        button->setIcon(MaterialIcons::icon(icon, selected ? primary : idle, 15));
        button->setIconSize(QSize(15, 15));
        button->setToolTip(tip);
        button->setAutoRaise(true);
        QColor tint = primary;
        tint.setAlphaF(0.12);
        // HexArgb keeps the 12 percent opacity in the colour's text; the plain name() would drop
        // it and paint a solid block.
        button->setStyleSheet(selected ? QStringLiteral("background:%1;border-radius:6px;padding:5px;")
                                             .arg(tint.name(QColor::HexArgb))
                                       : QStringLiteral("padding:5px;"));
        connect(button, &QToolButton::clicked, this, [this, order] {
            sortOrder_ = order;
            rebuild();
            if (callbacks_.onSortOrderChanged) callbacks_.onSortOrderChanged(order);
        });
        head->addWidget(button);
    };
    toggle(0xe5d8, ExpenseSortOrder::ascending, t("Ascending", "تصاعدي"));
    toggle(0xe5db, ExpenseSortOrder::descending, t("Descending", "تنازلي"));
    column->addLayout(head);
    column->addWidget(line(QFrame::HLine, this));

    // The label names what a click will do, not the present state. While deleted expenses are
    // hidden it reads "Show Deleted", and after the click "Hide Deleted", so choose() needs the
    // other label to switch back.
    const QString label = showDeleted_ ? t("Hide Deleted", "إخفاء المحذوفة") : t("Show Deleted", "إظهار المحذوفة");
    const QColor color = showDeleted_ ? appColors().error : palette().color(QPalette::Text);
    auto* deleted = new QPushButton(label, this);
    deleted->setObjectName(label);
    deleted->setIcon(MaterialIcons::icon(showDeleted_ ? 0xe8f5 : 0xe872, color, 18));
    deleted->setStyleSheet(QStringLiteral("color:%1;").arg(color.name()));
    deleted->setCursor(Qt::PointingHandCursor);
    connect(deleted, &QPushButton::clicked, this, [this] {
        // Flipped before rebuild(), which reads it for the label, icon and colour; the callback
        // then gets the new value.
        showDeleted_ = !showDeleted_;
        rebuild();
        if (callbacks_.onShowDeletedChanged) callbacks_.onShowDeletedChanged(showDeleted_);
    });
    column->addWidget(deleted);
    column->addStretch();
}

// The match is exact and in the popup's own language; with no match nothing is clicked and the
// result is false. It returns straight after the click, because the click rebuilds the popup and
// the list being walked then holds retired buttons.
bool ExpensesFilterPopup::choose(const QString& label)
{
    for (auto* button : findChildren<QAbstractButton*>()) {
        if (button->objectName() == label) {
            button->click();
            return true;
        }
    }
    return false;
}

}  // namespace orvo

#include "moc_expenses_filter_popup.cpp"
