// The product page's top bar (back, title, previous and next, Save or Edit,
// New) and its header strip (status, type, recurring or stock, actions), with
// their words and symbols for the width they have.
#include "app/features/inventory/widgets/product_details_page.h"

#include "app/features/inventory/widgets/product_text.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyleOptionMenuItem>
#include <QToolButton>

#include <algorithm>

namespace orvo {

namespace {

constexpr char16_t kHeaderBackIcon = 0xe5c4;
constexpr char16_t kHeaderChevronLeft = 0xe5cb;
constexpr char16_t kHeaderChevronRight = 0xe5cc;
constexpr char16_t kHeaderSaveIcon = 0xe161;
constexpr char16_t kHeaderEditIcon = 0xe3c9;
constexpr char16_t kHeaderAddIcon = 0xe145;
constexpr char16_t kHeaderDropDownIcon = 0xe5c5;  // arrow_drop_down
constexpr char16_t kHeaderActiveIcon = 0xe86c;    // check_circle
constexpr char16_t kHeaderInactiveIcon = 0xe5c9;  // cancel
constexpr char16_t kHeaderProductIcon = 0xe1a1;   // inventory box
constexpr char16_t kHeaderServiceIcon = 0xe869;   // build
constexpr char16_t kHeaderConsumableIcon = 0xe544;  // local_drink
constexpr char16_t kHeaderStockIcon = 0xe8d1;     // store
constexpr char16_t kHeaderMoreIcon = 0xe5d4;      // more_vert

// A header chip as it reads: its symbol, a small muted caption over the
// bold value, and a pencil at its end, since a tap changes the value. Its
// text stays "Caption: value" (what it announces and its compact tooltip);
// compact, it is its symbol alone, as a plain tool button.
class HeaderChip : public QToolButton {
public:
    using QToolButton::QToolButton;

    void setWords(const QString& caption, const QString& value)
    {
        caption_ = caption;
        value_ = value;
        setText(caption + QStringLiteral(": ") + value);
        updateGeometry();
        update();
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        if (toolButtonStyle() == Qt::ToolButtonIconOnly) return QToolButton::sizeHint();
        // A pixel or two over the advance: eliding cuts a text that only just fits.
        const int words = std::max(captionMetrics().horizontalAdvance(caption_), valueMetrics().horizontalAdvance(value_)) + 2;
        return {kPad + kIcon + kGap + words + kGap + kPencil + kPad,
                std::max(kIcon, captionMetrics().height() + kLineGap + valueMetrics().height()) + 2 * kPadV};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (toolButtonStyle() == Qt::ToolButtonIconOnly) {
            QToolButton::paintEvent(event);
            return;
        }
        const auto& theme = AppTheme::current();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette().color(QPalette::Midlight));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
        // Laid from the reading side: symbol, words, pencil.
        const int w = width();
        const int cy = height() / 2;
        const auto place = [&](int left, int size) { return rtl ? QRect(w - left - size, 0, size, 0) : QRect(left, 0, size, 0); };
        const QRect icon = place(kPad, kIcon).adjusted(0, cy - kIcon / 2, 0, cy + kIcon / 2);
        const qreal ratio = devicePixelRatioF();
        p.drawPixmap(icon, QToolButton::icon().pixmap(QSize(kIcon, kIcon), ratio));
        const int wordsLeft = kPad + kIcon + kGap;
        const int wordsWidth = w - wordsLeft - kGap - kPencil - kPad;
        const QRect words = place(wordsLeft, wordsWidth);
        const Qt::Alignment side = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const int top = cy - (captionMetrics().height() + kLineGap + valueMetrics().height()) / 2;
        p.setFont(captionFont());
        p.setPen(theme.colors.textSecondary);
        p.drawText(QRect(words.left(), top, words.width(), captionMetrics().height()), side | Qt::AlignVCenter,
                   captionMetrics().elidedText(caption_, Qt::ElideRight, words.width()));
        p.setFont(valueFont());
        p.setPen(theme.text.titleMedium.color);
        p.drawText(QRect(words.left(), top + captionMetrics().height() + kLineGap, words.width(), valueMetrics().height()),
                   side | Qt::AlignVCenter, valueMetrics().elidedText(value_, Qt::ElideRight, words.width()));
        const QRect pencil = place(w - kPad - kPencil, kPencil).adjusted(0, cy - kPencil / 2, 0, cy + kPencil / 2);
        p.drawPixmap(pencil, MaterialIcons::pixmap(0xe3c9, theme.colors.textSecondary, kPencil, ratio));  // edit
    }

private:
    static constexpr int kPad = 8, kPadV = 4, kIcon = 20, kGap = 8, kPencil = 16, kLineGap = 2;
    [[nodiscard]] QFont captionFont() const
    {
        QFont f = font();
        f.setPixelSize(std::max(9, QFontInfo(font()).pixelSize() - 2));
        return f;
    }
    [[nodiscard]] QFont valueFont() const
    {
        QFont f = font();
        f.setBold(true);
        return f;
    }
    [[nodiscard]] QFontMetrics captionMetrics() const { return QFontMetrics(captionFont()); }
    [[nodiscard]] QFontMetrics valueMetrics() const { return QFontMetrics(valueFont()); }

    QString caption_;
    QString value_;
};

// The Actions menu. No style sheet rule can name one entry, so the archive
// entry is told to the style as the menu's "default" item, which the menu's
// own sheet gives the warning colour; the style draws it like the others.
class ActionsMenu : public QMenu {
public:
    using QMenu::QMenu;
    QPointer<QAction> warningEntry;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override
    {
        QMenu::initStyleOption(option, action);
        if (warningEntry && action == warningEntry) option->menuItemType = QStyleOptionMenuItem::DefaultItem;
    }
};

// Rows whose layout spacing stands between items: a gap the header asks for
// is that spacing and a spacer making up the rest.
constexpr int kRowSpacing = 6;

HeaderChip* headerChip(QToolButton* chip) { return static_cast<HeaderChip*>(chip); }

QString headerTypeLabel(ProductType type)
{
    switch (type) {
    case ProductType::service: return productText("Service", "خدمة");
    case ProductType::consumable: return productText("Consumable", "مستهلك");
    case ProductType::product: break;
    }
    return productText("Product", "منتج");
}

}  // namespace

void ProductDetailsPage::applyHeaderWidth()
{
    // The bar and the strip share the page's width inside its margins.
    const int available = contentsRect().width() - 48;
    const bool compact = available < kCompactHeaderWidth;
    title_->setText(available < kShortTitleWidth ? productText("Details", "التفاصيل")
                                                 : productText("Product Details", "تفاصيل المنتج"));
    QFont titleFont = font();
    titleFont = AppFonts::scaled(titleFont, compact ? 1.15 : 1.4);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    if (compact == compactHeader_) return;
    compactHeader_ = compact;
    refreshTopBar();
    refreshHeader();
}

QWidget* ProductDetailsPage::buildTopBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowSpacing);
    const QColor ink = palette().color(QPalette::WindowText);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("product_back"));
    back->setIcon(MaterialIcons::icon(kHeaderBackIcon, ink, 22));
    back->setToolTip(productText("Back", "رجوع"));
    connect(back, &QToolButton::clicked, this, &ProductDetailsPage::handleBackPress);
    // The keys that go back from every page: shown in the main window, no navigator adds them.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &ProductDetailsPage::handleBackPress);
    }
    row->addWidget(back);
    title_ = new QLabel(productText("Product Details", "تفاصيل المنتج"), bar);
    title_->setObjectName(QStringLiteral("product_title"));
    QFont titleFont = title_->font();
    titleFont = AppFonts::scaled(titleFont, 1.4);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    row->addWidget(title_);
    previous_ = new QToolButton(bar);
    previous_->setObjectName(QStringLiteral("product_previous"));
    previous_->setIcon(MaterialIcons::icon(kHeaderChevronLeft, ink, 22));
    previous_->setToolTip(productText("Previous Product", "المنتج السابق"));
    connect(previous_, &QToolButton::clicked, this, &ProductDetailsPage::navigateToPreviousProduct);
    next_ = new QToolButton(bar);
    next_->setObjectName(QStringLiteral("product_next"));
    next_->setIcon(MaterialIcons::icon(kHeaderChevronRight, ink, 22));
    next_->setToolTip(productText("Next Product", "المنتج التالي"));
    connect(next_, &QToolButton::clicked, this, &ProductDetailsPage::navigateToNextProduct);
    counter_ = new QLabel(bar);
    counter_->setObjectName(QStringLiteral("product_position"));
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addWidget(counter_);
    row->addStretch(1);
    saveOrEdit_ = new QPushButton(bar);
    saveOrEdit_->setObjectName(QStringLiteral("product_save_or_edit"));
    connect(saveOrEdit_, &QPushButton::clicked, this, &ProductDetailsPage::handleSaveOrEdit);
    // Ctrl+S saves while the page shows Save; it never switches a read-only page to editing.
    auto* save = new QShortcut(QKeySequence::Save, this);
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, [this] {
        if (state_.isEditing_ && saveOrEdit_->isEnabled()) handleSaveOrEdit();
    });
    row->addWidget(saveOrEdit_);
    row->addSpacing(12 - kRowSpacing);
    newButton_ = new QPushButton(productText("New", "جديد"), bar);
    newButton_->setObjectName(QStringLiteral("product_new"));
    // Outlined in the primary colour beside the filled Save/Edit.
    newButton_->setProperty("variant", QStringLiteral("outlined"));
    newButton_->setToolTip(productText("New Product", "منتج جديد"));
    connect(newButton_, &QPushButton::clicked, this, &ProductDetailsPage::createNewProduct);
    row->addWidget(newButton_);
    return bar;
}

QWidget* ProductDetailsPage::buildHeader()
{
    auto* strip = new QFrame(this);
    strip->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(strip);
    row->setSpacing(kRowSpacing);
    auto plain = [strip](const char* name, QToolButton* b = nullptr) {
        if (!b) b = new QToolButton(strip);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        return b;
    };
    auto chip = [strip, plain](const char* name) { return plain(name, new HeaderChip(strip)); };
    statusChip_ = chip("product_status_chip");
    connect(statusChip_, &QToolButton::clicked, this, &ProductDetailsPage::showStatusChangeDialog);
    typeChip_ = chip("product_type_chip");
    connect(typeChip_, &QToolButton::clicked, this, &ProductDetailsPage::showProductTypeDialog);
    stockChip_ = chip("product_stock_chip");
    connect(stockChip_, &QToolButton::clicked, this, &ProductDetailsPage::showWarehouseStockDialog);
    recurringChip_ = plain("product_recurring_chip");
    {
        // Its own row of labels: a bold state word under the caption and a
        // trailing symbol, which a tool button's single text cannot hold.
        auto* inner = new QHBoxLayout(recurringChip_);
        // A tool button sizes itself by its own text, which it has none of:
        // the row sets the chip's least size each time it is laid out again
        // (words polished, shown, hidden or changed), never a size taken once.
        inner->setSizeConstraint(QLayout::SetMinimumSize);
        inner->setContentsMargins(8, 4, 8, 4);
        inner->setSpacing(8);
        auto label = [this](const char* name) {
            auto* l = new QLabel(recurringChip_);
            l->setObjectName(QString::fromLatin1(name));
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            return l;
        };
        recurringIcon_ = label("product_recurring_icon");
        auto* lines = new QVBoxLayout;
        lines->setSpacing(0);
        recurringCaption_ = label("product_recurring_caption");
        recurringState_ = label("product_recurring_state");
        QFont bold = recurringState_->font();
        bold.setBold(true);
        recurringState_->setFont(bold);
        lines->addWidget(recurringCaption_);
        lines->addWidget(recurringState_);
        recurringTrailing_ = label("product_recurring_trailing");
        inner->addWidget(recurringIcon_);
        inner->addLayout(lines);
        inner->addWidget(recurringTrailing_);
    }
    connect(recurringChip_, &QToolButton::clicked, this, [this] { showRecurringSettings(false); });
    actions_ = plain("product_actions");
    actions_->setText(productText("Actions", "الإجراءات"));
    actions_->setToolTip(actions_->text());
    actions_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new ActionsMenu(actions_);
    menu->setObjectName(QStringLiteral("product_actions_menu"));
    // Built anew on every opening, so it follows the archive state and the theme.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        menu->warningEntry = nullptr;
        // The page's direction: the button's own is turned to put its arrow after its word.
        menu->setLayoutDirection(layoutDirection());
        if (state_.currentProduct_.id.isEmpty()) return;
        menu->ensurePolished();
        const QColor ink = menu->palette().color(QPalette::WindowText);
        menu->addAction(MaterialIcons::icon(0xe8ad, ink, 18), productText("Print Label", "طباعة الملصق"), this,
                        &ProductDetailsPage::printLabel);  // print
        menu->addSeparator();
        if (!state_.currentProduct_.deletedAt) {
            const QColor warning = readableTone(AppTheme::current().colors.warning, AppTheme::current().cardColor);
            menu->warningEntry = menu->addAction(MaterialIcons::icon(0xe149, warning, 18),  // archive
                                                 productText("Archive Product", "أرشفة المنتج"), this,
                                                 &ProductDetailsPage::handleArchiveProduct);
            menu->setStyleSheet(QStringLiteral("QMenu::item:default { color: %1; }").arg(warning.name()));
        } else {
            menu->addAction(MaterialIcons::icon(0xe169, ink, 18), productText("Unarchive Product", "إلغاء أرشفة المنتج"),
                            this, &ProductDetailsPage::handleRestoreProduct);  // unarchive
        }
    });
    actions_->setMenu(menu);
    row->addWidget(statusChip_);
    row->addStretch(1);
    row->addWidget(typeChip_);
    row->addSpacing(12 - kRowSpacing);
    row->addWidget(stockChip_);
    row->addWidget(recurringChip_);
    row->addSpacing(12 - kRowSpacing);
    row->addWidget(actions_);
    return strip;
}

void ProductDetailsPage::refreshTopBar()
{
    const bool navigable = !products_.empty() && state_.currentIndex_.has_value();
    previous_->setVisible(navigable);
    next_->setVisible(navigable);
    counter_->setVisible(navigable);
    if (navigable) {
        const int index = *state_.currentIndex_;
        previous_->setEnabled(index > 0);
        next_->setEnabled(index < int(products_.size()) - 1);
        counter_->setText(productText("%1 / %2", "\u2066%1 / %2\u2069").arg(index + 1).arg(products_.size()));
    }
    const QString saveOrEdit = state_.isEditing_ ? productText("Save", "حفظ") : productText("Edit", "تعديل");
    const QColor onPrimary = AppTheme::current().scheme.onPrimary;
    saveOrEdit_->setIcon(MaterialIcons::icon(state_.isEditing_ ? kHeaderSaveIcon : kHeaderEditIcon, onPrimary, 18));
    saveOrEdit_->setText(compactHeader_ ? QString() : saveOrEdit);
    saveOrEdit_->setToolTip(saveOrEdit);
    saveOrEdit_->setAccessibleName(saveOrEdit);
    newButton_->setIcon(MaterialIcons::icon(kHeaderAddIcon, AppTheme::current().components.outlinedButton.foreground, 18));
    newButton_->setText(compactHeader_ ? QString() : productText("New", "جديد"));
    newButton_->setAccessibleName(productText("New", "جديد"));
}

void ProductDetailsPage::refreshHeader()
{
    const QString status = state_.statusActive_ ? productText("Active", "نشط") : productText("Inactive", "غير نشط");
    headerChip(statusChip_)->setWords(productText("Status", "الحالة"), status);
    statusChip_->setToolTip(state_.statusActive_ ? productText("Active - Click to change", "نشط - انقر للتغيير")
                                                 : productText("Inactive - Click to change", "غير نشط - انقر للتغيير"));
    headerChip(typeChip_)->setWords(productText("Type", "النوع"), headerTypeLabel(state_.productType_));
    typeChip_->setToolTip(productText("Type: ", "النوع: ") + headerTypeLabel(state_.productType_));
    const bool service = state_.productType_ == ProductType::service;
    stockChip_->setVisible(!service);
    recurringChip_->setVisible(service);
    const QString recurringState =
        state_.isRecurring_ ? productText("Enabled", "مفعّل") : productText("Disabled", "معطّل");
    recurringCaption_->setText(productText("Recurring Product", "منتج متكرر"));
    recurringState_->setText(recurringState);
    recurringChip_->setToolTip(productText("Recurring Product", "منتج متكرر") + QStringLiteral(": ") + recurringState);
    const QColor accent = AppTheme::current().colors.accentPurple;
    const QColor symbol = state_.isRecurring_ ? accent : palette().color(QPalette::PlaceholderText);
    recurringIcon_->setPixmap(MaterialIcons::icon(0xe040, symbol, 20).pixmap(20, 20));  // repeat
    // A check while on, the settings gear while off.
    recurringTrailing_->setPixmap(MaterialIcons::icon(state_.isRecurring_ ? 0xe86c : 0xe8b8, symbol, 18).pixmap(18, 18));
    recurringChip_->setStyleSheet(
        state_.isRecurring_
            ? QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 8px; }")
                  .arg(QColor(accent.red(), accent.green(), accent.blue(), 30).name(QColor::HexArgb), accent.name())
            : QString());
    const int stock = displayStockQuantity();
    headerChip(stockChip_)->setWords(productText("Stock Qty", "كمية المخزون"),
                                     productText("%1", "\u2066%1\u2069").arg(stock));
    stockChip_->setToolTip(state_.packageRelation_
                               ? productText("Package product quantity is calculated automatically from base "
                                             "product (%1 packages)",
                                             "يتم حساب كمية منتج العبوة تلقائياً من المنتج الأساسي "
                                             "(\u2066%1\u2069 عبوات)")
                                     .arg(stock)
                               : productText("Warehouse Stock: %1", "مخزون المستودع: \u2066%1\u2069").arg(stock));
    actions_->setEnabled(!state_.currentProduct_.id.isEmpty());
    refreshChipIcons();
}

void ProductDetailsPage::refreshChipIcons()
{
    const auto& theme = AppTheme::current();
    const QColor active = theme.colors.success;
    const QColor inactive = theme.colors.error;
    statusChip_->setIcon(MaterialIcons::icon(state_.statusActive_ ? kHeaderActiveIcon : kHeaderInactiveIcon,
                                             state_.statusActive_ ? active : inactive, 20));
    const char16_t typeIcon = state_.productType_ == ProductType::service      ? kHeaderServiceIcon
                              : state_.productType_ == ProductType::consumable ? kHeaderConsumableIcon
                                                                               : kHeaderProductIcon;
    typeChip_->setIcon(MaterialIcons::icon(typeIcon, theme.scheme.primary, 20));
    stockChip_->setIcon(MaterialIcons::icon(kHeaderStockIcon, theme.scheme.primary, 20));
    const Qt::ToolButtonStyle style = compactHeader_ ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
    for (QToolButton* chip : {statusChip_, typeChip_, stockChip_}) {
        chip->setToolButtonStyle(style);
        chip->setAccessibleName(chip->text());
    }
    for (QLabel* words : {recurringCaption_, recurringState_, recurringTrailing_}) words->setVisible(!compactHeader_);
    // In the primary colour: "Actions" followed by a drop-down arrow, or the
    // three dots alone when compact. The arrow is the button's icon (Qt's menu
    // indicator hung below the word, and beside the dots too); a tool button
    // sets its icon first, so the wide one reads in the other direction.
    const QColor primary = theme.scheme.primary;
    const QString actionsSheet =
        QStringLiteral("QToolButton { color: %1; } QToolButton::menu-indicator { image: none; width: 0px; }")
            .arg(primary.name());
    if (actions_->styleSheet() != actionsSheet) actions_->setStyleSheet(actionsSheet);
    actions_->setIcon(MaterialIcons::icon(compactHeader_ ? kHeaderMoreIcon : kHeaderDropDownIcon, primary, 20));
    actions_->setToolButtonStyle(compactHeader_ ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    if (compactHeader_) actions_->unsetLayoutDirection();
    else actions_->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
}

}  // namespace orvo
