// The till cards of PosSettingsPage: the product grid with its tile styles,
// the cart, the payment methods with their chips, returns and sessions.
#include "app/features/settings/pages/pos_settings_page.h"

#include "app/features/settings/pages/pos_settings_page_parts.h"
#include "app/features/settings/widgets/highlightable_settings_card.h"
#include "app/features/settings/widgets/settings_icons.h"
#include "app/features/settings/widgets/settings_page_layout.h"
#include "app/features/settings/widgets/settings_switch_row.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// A frame that runs an action when clicked.
class PosTapFrame : public QFrame {
public:
    // The parent may be null, as in tileStyleOption(); the layout that later takes the frame in
    // then gives it one.
    PosTapFrame(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The action runs on release, not on press. Qt sends the release to the widget that took the
    // press even when the pointer has left it, so the rect test lets a user cancel by dragging off
    // before letting go.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (rect().contains(event->position().toPoint())) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// Lays its widgets out left to right (right to left in Arabic), wrapping.
class PosChipFlow : public QLayout {
public:
    // Passing the widget to QLayout installs this as that widget's layout. Margins are set to zero
    // because place() works on the whole rectangle and never subtracts any.
    explicit PosChipFlow(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // A QLayout subclass owns its items and must delete them itself. The loop ends when takeAt(0)
    // returns null on the emptied list. Only the layout items go here; the chip widgets belong to
    // their parent widget.
    ~PosChipFlow() override
    {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    // QLayout::addWidget() wraps the widget in an item and ends up here, so the order of adding is
    // the order on screen.
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // Qt walks a layout by raising the index until it gets null, so an index out of range must
    // give null and not fail; QList::value() does that.
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    // Hands the item over to the caller, who must delete it. The range check is needed because
    // QList::takeAt() does not accept a bad index, and the destructor relies on the null.
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    QSize sizeHint() const override { return minimumSize(); }
    // The smallest size that holds any single chip: minimums of 90x28 and 60x30 give 90x30. The
    // height of all lines together depends on the width and comes from heightForWidth() instead.
    QSize minimumSize() const override
    {
        QSize size;
        for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
        return size;
    }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same placing code, so the height reported to Qt cannot drift from the one
    // setGeometry() really uses.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        place(rect, true);
    }

private:
    // Walks the items once and returns the height used; only with apply does it move them. Here x
    // is the distance from the leading edge, not a coordinate. With a width of 200 and chips 90,
    // 80 and 60 wide, all 28 high, the first two end at 178; the third would end at 246, so it
    // wraps to y 36 and the result is 64.
    int place(const QRect& rect, bool apply) const
    {
        constexpr int gap = 8;
        const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
        int x = 0, y = rect.y(), line = 0;
        for (QLayoutItem* item : items_) {
            const QSize hint = item->sizeHint();
            // The x > 0 test keeps a chip wider than the whole line from wrapping while it is
            // first, which would leave an empty line above it.
            if (x > 0 && x + hint.width() > rect.width()) {
                x = 0;
                y += line + gap;
                line = 0;
            }
            if (apply) {
                // QRect::right() is the last pixel inside, one less than x plus width, hence the +
                // 1. In a rectangle from 0 with width 200, a first chip 90 wide gets left = 199 -
                // 0 - 90 + 1 = 110 and ends flush at 199.
                const int left = rtl ? rect.right() - x - hint.width() + 1 : rect.x() + x;
                item->setGeometry(QRect(QPoint(left, y), hint));
            }
            // The gap is added after the chip but tested only with the next one, so the gap behind
            // the last chip never forces a wrap.
            x += hint.width() + gap;
            line = std::max(line, hint.height());
        }
        // Taking rect.y() off turns the bottom edge into a height, which is 0 when there are no
        // items.
        return y + line - rect.y();
    }
    QList<QLayoutItem*> items_;
};

}  // namespace

// Builds one selectable tile style. A click only writes the style into the state's values and
// calls edited(); nothing is stored until the page saves. The radio label is left without any
// picture here.
QWidget* PosSettingsPage::tileStyleOption(const QString& style, const QString& title, const QString& description)
{
    const ThemeData& theme = AppTheme::current();
    // The style is captured by copy because the click comes long after this call's reference has
    // ended.
    auto* option = new PosTapFrame([this, style] {
        state_.values().productTileStyle = style;
        edited();
    }, nullptr);
    option->setObjectName(QStringLiteral("tileStyleOption"));
    option->setAccessibleName(title);
    auto* row = new QHBoxLayout(option);
    auto* radio = new QLabel(option);
    radio->setObjectName(QStringLiteral("tileRadio"));
    row->addWidget(radio, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(makeWrappedText(title, 14, QFont::DemiBold, theme.scheme.onSurface, option));
    texts->addWidget(makeWrappedText(description, 12, QFont::Normal, theme.colors.textSecondary, option));
    row->addLayout(texts, 1);
    // Keeps the style beside its frame, so that the frame of the chosen style can be found again.
    tileOptions_.emplace_back(style, option);
    return option;
}

QWidget* PosSettingsPage::productGridCard()
{
    const ThemeData& theme = AppTheme::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(makeWrappedText(tr2("Tile style", "نمط البلاطة"), 14, QFont::DemiBold, theme.scheme.onSurface, body));
    auto* options = new QHBoxLayout;
    options->addWidget(tileStyleOption(
        QStringLiteral("classic"), tr2("Classic", "كلاسيكي"),
        tr2("Name and price below the image. Recommended for retail, grocery, pharmacies.",
            "الاسم والسعر أسفل الصورة. موصى به لمحلات التجزئة والبقالة والصيدليات.")));
    options->addWidget(tileStyleOption(
        QStringLiteral("overlay"), tr2("Overlay", "تراكب"),
        tr2("Image fills the tile, name overlayed on a gradient. Recommended for restaurants, cafés, bakeries.",
            "الصورة تملأ البلاطة والاسم يظهر فوق تدرج لوني. موصى به للمطاعم والمقاهي والمخابز.")));
    // The options layout belonged to no widget while the two frames were added. Joining the column
    // is what gives them body as their parent, and so their owner.
    column->addLayout(options);
    column->addWidget(pos_cards::thinLine(body));
    // Each switch names its setting by a pointer to member, so a new bool field of
    // PosSettingsValues can get a row without a handler of its own.
    column->addWidget(switchRowFor(
        tr2("Show price", "إظهار السعر"),
        tr2("Display the product price on tiles. Turn off for customer-facing displays where prices shouldn't be visible.",
            "عرض سعر المنتج على البلاطات. أوقف هذا الخيار للشاشات التي يراها العملاء."),
        &PosSettingsValues::showPriceInGrid));
    column->addWidget(switchRowFor(
        tr2("Show stock", "إظهار المخزون"),
        tr2("Display stock count on tiles. Turn off for businesses that don't track per-item stock (restaurants, services).",
            "عرض عدد المخزون على البلاطات. أوقفه للأعمال التي لا تتتبع المخزون لكل صنف (مطاعم، خدمات)."),
        &PosSettingsValues::showStockInGrid));
    return settingsCard(tr2("Product grid", "شبكة المنتجات"), SettingsIcons::grid, body, true);
}

QWidget* PosSettingsPage::cartCard()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(switchRowFor(
        tr2("Slim cart line layout", "تخطيط سطر السلة المضغوط"),
        tr2("Removes thumbnails and shows name, quantity, and price inline on a single row. Recommended for restaurants "
            "and similar high-volume businesses.",
            "يزيل الصور المصغرة ويعرض الاسم والكمية والسعر في سطر واحد. موصى به للمطاعم والأعمال ذات الحجم العالي."),
        &PosSettingsValues::slimCartStyle));
    return settingsCard(tr2("Cart sidebar", "شريط السلة الجانبي"), SettingsIcons::cart, body, true);
}

// Builds the frame of the card with an empty chip area; the chips themselves come from
// renderChips(). The Return key and the Add button lead to the same addPaymentMethod().
QWidget* PosSettingsPage::paymentMethodsCard()
{
    const ThemeData& theme = AppTheme::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(makeWrappedText(tr2("Manage accepted payment methods", "إدارة طرق الدفع المقبولة"), 13, QFont::Normal,
                                theme.colors.textSecondary, body));
    chips_ = new QWidget(body);
    chips_->setObjectName(QStringLiteral("paymentChips"));
    // Not leaked: the constructor installs the layout on chips_, which owns it, and renderChips()
    // reaches it through chips_->layout().
    new PosChipFlow(chips_);
    column->addWidget(chips_);
    auto* add = new QHBoxLayout;
    newMethodField_ = new QLineEdit(body);
    newMethodField_->setObjectName(QStringLiteral("newPaymentMethodField"));
    newMethodField_->setPlaceholderText(tr2("Add new payment method", "إضافة طريقة دفع جديدة"));
    connect(newMethodField_, &QLineEdit::returnPressed, this, &PosSettingsPage::addPaymentMethod);
    auto* button = new QPushButton(tr2("Add", "إضافة"), body);
    button->setObjectName(QStringLiteral("addPaymentMethodButton"));
    connect(button, &QPushButton::clicked, this, &PosSettingsPage::addPaymentMethod);
    add->addWidget(newMethodField_, 1);
    add->addWidget(button);
    column->addLayout(add);
    return settingsCard(tr2("Payment Methods", "طرق الدفع"), SettingsIcons::payment, body, true);
}

// Throws all chips away and builds them again from the state's payment methods, so it has to run
// after every change to that list. No chip is updated in place.
void PosSettingsPage::renderChips()
{
    // There is nothing to draw into before paymentMethodsCard() has made chips_.
    if (!chips_) return;
    const ThemeData& theme = AppTheme::current();
    // A chip's own delete button may be running: the old chips go later.
    for (QWidget* old : chips_->findChildren<QWidget*>(QStringLiteral("paymentChip"), Qt::FindDirectChildrenOnly)) {
        // Removed from the layout at once, so the new chips are not placed behind the space of old
        // ones still waiting for deletion.
        chips_->layout()->removeWidget(old);
        old->hide();
        // A chip waiting for deletion is still a child of chips_. Without its name, another render
        // before the event loop deletes it does not find it again.
        old->setObjectName(QString());
        old->deleteLater();
    }
    for (const QString& method : state_.values().paymentMethods) {
        // Cash gets a tinted chip and no remove button, matching removePaymentMethod() in the
        // state, which refuses to remove it.
        const bool cash = PosSettingsPageState::isCash(method);
        auto* chip = new QFrame(chips_);
        chip->setObjectName(QStringLiteral("paymentChip"));
        chip->setAccessibleName(method);
        QColor tint = theme.scheme.primary;
        tint.setAlpha(30);
        // HexArgb keeps the tint's alpha of 30 out of 255, about 12 percent. A plain name() would
        // drop it and fill the cash chip with the solid primary colour.
        chip->setStyleSheet(QStringLiteral("QFrame#paymentChip { background:%1; border:1px solid %2; border-radius:14px; }")
                                .arg(cash ? tint.name(QColor::HexArgb) : theme.cardColor.name(),
                                     cash ? theme.scheme.primary.name() : theme.colors.border.name()));
        // A style sheet drops a radius above half the height: the chip stood square.
        chip->setMinimumHeight(28);
        auto* row = new QHBoxLayout(chip);
        // The right margin shrinks from 12 to 4 when a remove button follows, as the button brings
        // its own space around the icon.
        row->setContentsMargins(12, 4, cash ? 12 : 4, 4);
        row->addWidget(makeWrappedText(method, 13, QFont::Normal, theme.scheme.onSurface, chip));
        if (!cash) {
            auto* remove = new QToolButton(chip);
            remove->setObjectName(QStringLiteral("removeChip"));
            remove->setAutoRaise(true);
            remove->setIcon(QIcon(MaterialIcons::pixmap(pos_cards::kClear, theme.colors.textSecondary, 16)));
            // The method is captured by copy: removing it changes the list that the loop's
            // reference points into.
            connect(remove, &QToolButton::clicked, this, [this, method] { removePaymentMethod(method); });
            row->addWidget(remove);
        }
        chips_->layout()->addWidget(chip);
        // A child created under a parent that is already visible starts hidden, so a chip added
        // while the page is open is shown explicitly.
        chip->show();
    }
}

QWidget* PosSettingsPage::returnsCard()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(switchRowFor(
        tr2("Enable POS Returns", "تفعيل المرتجعات من نقطة البيع"),
        tr2("Allow creating returns and refunds directly from the POS order type selector",
            "السماح بإنشاء المرتجعات والاستردادات مباشرة من قائمة أنواع الطلبات في نقطة البيع"),
        &PosSettingsValues::enablePosReturns));
    // This row is kept in a member, unlike the others, because its setting depends on the one
    // above: setEnablePosReturns() in the state ties the two values together.
    unreferencedRow_ = switchRowFor(tr2("Allow Unreferenced Returns", "السماح بمرتجعات بدون مرجع"),
                                    tr2("Allow returns without selecting an original invoice. Requires a mandatory reason "
                                        "and customer.",
                                        "السماح بإنشاء مرتجعات دون تحديد فاتورة أصلية. يتطلب سبب إلزامي وعميل."),
                                    &PosSettingsValues::allowUnreferencedReturns);
    column->addWidget(unreferencedRow_);
    // Takes up the spare height when the card is taller than its rows, which keeps the rows at the
    // top.
    column->addStretch(1);
    return settingsCard(tr2("Returns", "المرتجعات"), SettingsIcons::returnArrow, body);
}

QWidget* PosSettingsPage::sessionsCard()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(switchRowFor(
        tr2("Require POS session before selling", "اشتراط جلسة نقطة بيع قبل البيع"),
        tr2("When enabled, users must start a POS session (with opening cash balance) before completing sales. "
            "Supports Cash In/Out and session close summary.",
            "عند التفعيل، يجب على المستخدم بدء جلسة نقطة بيع (مع رصيد افتتاحي) قبل إتمام المبيعات. يدعم إدخال/إخراج "
            "نقدي وملخص إغلاق الجلسة."),
        &PosSettingsValues::requirePosSessionBeforeSelling));
    column->addStretch(1);
    return settingsCard(QStringLiteral("POS Sessions"), SettingsIcons::till, body);
}

}  // namespace orvo
