/*
 * Builds a modal list of payment methods as radio rows, each with a coloured badge, and keeps the
 * picked name apart from the confirmed one. The constructor settles the rows and the preselected
 * name first, then fills one column from top to bottom: title, list, buttons. A click on a row
 * changes only the selection; the confirm button copies it into the answer and closes. The list is
 * sized when the dialog is shown, because its rows have no final style before that. The free
 * function at the end loads the stored methods, opens the dialog without blocking and passes the
 * answer on.
 */
#include "app/widgets/payment_method_dialog.h"

#include "app/core/app_logger.h"
#include "app/data/data_service.h"
#include "app/widgets/open_dialog.h"
#include "app/widgets/till_dialog_parts.h"
#include "app/widgets/till_icons.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include <algorithm>

namespace orvo {

namespace {

constexpr int kMaxListHeight = 300;
constexpr int kMaxWidth = 420;

// The badge's icon and its tinted background both take this colour. The return after the switch
// covers a value outside the three enumerators, which is treated as a card.
QColor badgeColor(PaymentMethodDialog::BadgeKind kind)
{
    switch (kind) {
    case PaymentMethodDialog::BadgeKind::cash: return appColors().success;
    case PaymentMethodDialog::BadgeKind::payLater: return appColors().warning;
    case PaymentMethodDialog::BadgeKind::card: return appColors().info;
    }
    return appColors().info;
}

char16_t badgeIcon(PaymentMethodDialog::BadgeKind kind)
{
    switch (kind) {
    case PaymentMethodDialog::BadgeKind::cash: return till_icon::attachMoney;
    case PaymentMethodDialog::BadgeKind::payLater: return till_icon::schedule;
    case PaymentMethodDialog::BadgeKind::card: return till_icon::creditCard;
    }
    return till_icon::creditCard;
}

// As tall as its rows up to the limit, then it scrolls; asked once shown, when
// the rows have their style.
class BoundedScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The layout takes its height from this hint, since the list's vertical policy is Fixed. Rows
    // 150 px high give 150 plus the frame, rows 700 px high give 300.
    [[nodiscard]] QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        const int frame = 2 * frameWidth();
        return {std::min(content.width() + frame, kMaxWidth), std::min(content.height() + frame, kMaxListHeight)};
    }
};

bool arabic()
{
    return programIsArabic();
}

}  // namespace

// The fallback comes before the append, so an empty list with `includePayLater` gives "Cash", "Pay
// Later" and not "Pay Later" alone.
QStringList PaymentMethodDialog::offeredMethods(const QStringList& methods, bool includePayLater)
{
    QStringList offered = methods.isEmpty() ? QStringList{QStringLiteral("Cash")} : methods;
    if (includePayLater && !offered.contains(QLatin1String(kPayLater), Qt::CaseSensitive)) {
        offered << QString::fromLatin1(kPayLater);
    }
    return offered;
}

// Returns the name in its stored spelling, because rows are later matched to it by exact
// comparison: for "Card", "CASH" the result is "CASH".
QString PaymentMethodDialog::resolvedDefault(const QStringList& offered)
{
    for (const auto& method : offered) {
        if (method.toLower() == QLatin1String("cash")) return method;
    }
    return offered.isEmpty() ? QString() : offered.front();
}

// Ignores case, unlike the check in offeredMethods(): a stored "pay later" beside the appended
// "Pay Later" makes two rows with the same badge. A name that is neither cash nor pay later, such
// as "Bank transfer", counts as a card.
PaymentMethodDialog::BadgeKind PaymentMethodDialog::badgeKind(const QString& method)
{
    const QString lower = method.toLower();
    if (lower == QLatin1String("cash")) return BadgeKind::cash;
    if (lower == QLatin1String("pay later")) return BadgeKind::payLater;
    return BadgeKind::card;
}

QString PaymentMethodDialog::defaultConfirmText()
{
    return arabic() ? QStringLiteral("اختيار") : QStringLiteral("Select");
}

QString PaymentMethodDialog::defaultTitleText()
{
    return arabic() ? QStringLiteral("اختر طريقة الدفع") : QStringLiteral("Select Payment Method");
}

// `selected_` is computed from `methods_`, so `methods_` must stay declared before it in the
// class: members are initialised in declaration order, not in the order written here.
PaymentMethodDialog::PaymentMethodDialog(const QStringList& methods, bool includePayLater,
                                         const QString& confirmText, const QString& titleText, QWidget* parent)
    : QDialog(parent), methods_(offeredMethods(methods, includePayLater)), selected_(resolvedDefault(methods_))
{
    setObjectName(QStringLiteral("paymentMethodDialog"));
    setWindowTitle(titleText);
    setModal(true);
    setMinimumWidth(320);
    // The list's own limit plus the 24 px margins left and right: 420 + 48 = 468.
    setMaximumWidth(kMaxWidth + 48);
    // The build methods below cast layout() to this column and append to it, so it must exist
    // before they run, and their order is the order on screen.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    buildTitle(titleText);
    buildRows();
    buildActions(confirmText);
}

void PaymentMethodDialog::buildTitle(const QString& titleText)
{
    const DialogTitleRow head = dialogTitleRow(this, till_icon::payment, 24, titleText, QStringLiteral("titleLarge"));
    head.row->setSpacing(10);
    head.title->setObjectName(QStringLiteral("paymentMethodTitle"));
    static_cast<QVBoxLayout*>(layout())->addLayout(head.row);
}

void PaymentMethodDialog::buildRows()
{
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < methods_.size(); ++i) rows->addWidget(buildRow(i, group));
    rows->addStretch(1);
    // The button ids are indexes into `methods_`, which does not change after construction, so
    // at() stays in range. Only clicks arrive here; the preselected row is already in `selected_`.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { selected_ = methods_.at(id); });

    list_ = new BoundedScrollArea(this);
    auto* scroll = static_cast<QScrollArea*>(list_);
    scroll->setObjectName(QStringLiteral("paymentMethodList"));
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumSize(kMaxWidth, kMaxListHeight);
    // Fixed height makes the layout follow sizeHint() exactly, so a short list leaves no empty
    // space and a long one stops at the limit.
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    static_cast<QVBoxLayout*>(layout())->addWidget(scroll);
}

QWidget* PaymentMethodDialog::buildRow(int index, QButtonGroup* group)
{
    const QString& method = methods_.at(index);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("paymentMethodRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 2, 4, 2);
    auto* radio = new QRadioButton(method, row);
    radio->setObjectName(QStringLiteral("paymentMethodOption"));
    // Two stored methods may have the same name. Only the first match is checked: for "Cash",
    // "Cash" the group already has a checked button when the second row is built. This needs
    // addButton() to come after the test.
    radio->setChecked(method == selected_ && group->checkedButton() == nullptr);
    group->addButton(radio, index);
    line->addWidget(radio, 1);

    const BadgeKind kind = badgeKind(method);
    const QColor color = badgeColor(kind);
    auto* badge = new QLabel(row);
    badge->setObjectName(QStringLiteral("paymentMethodBadge"));
    badge->setProperty("badgeKind", int(kind));
    badge->setPixmap(MaterialIcons::pixmap(badgeIcon(kind), color, 18, devicePixelRatioF()));
    QColor tint = color;
    // 12% opacity gives a pale background behind the full-strength icon. The style sheet below
    // needs the HexArgb form, as the plain colour name would drop the alpha.
    tint.setAlphaF(0.12);
    badge->setStyleSheet(QStringLiteral("QLabel { background-color: %1; border-radius: 6px; padding: 4px; }")
                             .arg(tint.name(QColor::HexArgb)));
    line->addWidget(badge);
    return row;
}

void PaymentMethodDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The rows have their style now: size the list to them, with a scroll bar
    // only when they are taller than the limit.
    auto* scroll = static_cast<QScrollArea*>(list_);
    const bool tall = scroll->widget()->sizeHint().height() > kMaxListHeight;
    scroll->setVerticalScrollBarPolicy(tall ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Makes the layout ask for the list's size hint again; adjustSize() then fits the dialog to
    // the new value, so the order matters.
    list_->updateGeometry();
    adjustSize();
}

void PaymentMethodDialog::buildActions(const QString& confirmText)
{
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("paymentMethodCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* confirm = new QPushButton(confirmText, this);
    confirm->setObjectName(QStringLiteral("paymentMethodConfirm"));
    confirm->setDefault(true);
    connect(confirm, &QPushButton::clicked, this, [this] {
        // Set before accept(), whose signals may lead straight to a reader of chosenMethod(). No
        // other path sets it, so cancelling or pressing Escape leaves it empty even after a row
        // was clicked.
        chosen_ = selected_;
        accept();
    });
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    static_cast<QVBoxLayout*>(layout())->addLayout(actions);
}

PaymentMethodDialog* showPaymentMethodDialog(QWidget* context, bool includePayLater, const QString& confirmText,
                                             const QString& titleText,
                                             std::function<void(std::optional<QString>)> onResult)
{
    QStringList methods;
    // A failed load is logged and leaves the list empty, which the dialog turns into "Cash", so
    // the user can still pick a method.
    try {
        methods = DataService::current().settings().loadPaymentMethods();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to load payment methods"), error);
    }
    auto* dialog = new PaymentMethodDialog(methods, includePayLater, confirmText, titleText, context);
    // The answer is dropped once the screen that asked has gone.
    return openDialogThen(dialog, context, [dialog, onResult = std::move(onResult)] {
        if (onResult) onResult(dialog->chosenMethod());
    });
}

}  // namespace orvo

#include "moc_payment_method_dialog.cpp"
