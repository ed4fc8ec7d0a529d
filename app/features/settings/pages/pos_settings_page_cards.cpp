// The section cards and the currency tab of PosSettingsPage.
#include "app/features/settings/pages/pos_settings_page.h"

#include "app/data/app_database.h"
#include "app/features/settings/pages/preparation_printers_page.h"
#include "app/features/settings/widgets/currency_field_with_presets.h"
#include "app/features/settings/widgets/highlightable_settings_card.h"
#include "app/features/settings/widgets/pos_receipt_preview.h"
#include "app/features/settings/widgets/settings_row.h"
#include "app/features/settings/widgets/settings_switch_row.h"
#include "app/features/warehouse/widgets/warehouse_selector.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"
#include "app/widgets/text_look.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {
constexpr char16_t kMoney = 0xe227;
constexpr char16_t kReceipt = 0xe8b0;
constexpr char16_t kWarehouse = 0xebb8;
constexpr char16_t kLabel = 0xe892;
constexpr char16_t kGrid = 0xe9b0;
constexpr char16_t kCart = 0xe8cc;
constexpr char16_t kPayment = 0xe8a1;
constexpr char16_t kReturn = 0xe860;
constexpr char16_t kTill = 0xf17e;
constexpr char16_t kSettings = 0xe8b8;
constexpr char16_t kPrinter = 0xe8ad;
constexpr char16_t kList = 0xe896;
constexpr char16_t kInfo = 0xe88e;
constexpr char16_t kClear = 0xe14c;

QLabel* textLabel(const QString& text, int size, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    TextLook::apply(label, size, weight, color);
    return label;
}

// A frame that runs an action when clicked.
class PosTapFrame : public QFrame {
public:
    PosTapFrame(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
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
    explicit PosChipFlow(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~PosChipFlow() override
    {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override
    {
        QSize size;
        for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
        return size;
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        place(rect, true);
    }

private:
    int place(const QRect& rect, bool apply) const
    {
        constexpr int gap = 8;
        const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
        int x = 0, y = rect.y(), line = 0;
        for (QLayoutItem* item : items_) {
            const QSize hint = item->sizeHint();
            if (x > 0 && x + hint.width() > rect.width()) {
                x = 0;
                y += line + gap;
                line = 0;
            }
            if (apply) {
                const int left = rtl ? rect.right() - x - hint.width() + 1 : rect.x() + x;
                item->setGeometry(QRect(QPoint(left, y), hint));
            }
            x += hint.width() + gap;
            line = std::max(line, hint.height());
        }
        return y + line - rect.y();
    }
    QList<QLayoutItem*> items_;
};

QFrame* thinLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:%1; border:none;").arg(AppTheme::current().colors.divider.name()));
    return line;
}

QComboBox* comboOf(const QList<std::pair<QString, QString>>& entries, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (const auto& [text, data] : entries) box->addItem(text, data);
    return box;
}
}  // namespace

HighlightableSettingsCard* PosSettingsPage::settingsCard(const QString& title, char16_t icon, QWidget* content,
                                                         bool showDivider)
{
    return new HighlightableSettingsCard({title, icon, context_.highlightNotifier, {}, showDivider}, content);
}

QWidget* PosSettingsPage::infoBox(const QString& text)
{
    const ThemeData& theme = AppTheme::current();
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("posInfoBox"));
    QColor tint = theme.colors.info;
    tint.setAlpha(24);
    QColor edge = theme.colors.info;
    edge.setAlpha(90);
    box->setStyleSheet(QStringLiteral("QFrame#posInfoBox { background:%1; border:1px solid %2; border-radius:8px; }")
                           .arg(tint.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    auto* icon = new QLabel(box);
    icon->setPixmap(MaterialIcons::pixmap(kInfo, theme.colors.info, 18));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(textLabel(text, 12, QFont::Normal, theme.scheme.onSurface, box), 1);
    return box;
}

SettingsSwitchRow* PosSettingsPage::switchRowFor(const QString& title, const QString& description,
                                                 bool PosSettingsValues::*field)
{
    auto* row = new SettingsSwitchRow(title, description, state_.values().*field);
    connect(row, &SettingsSwitchRow::toggled, this, [this, field](bool wanted) {
        if (field == &PosSettingsValues::enablePosReturns)
            state_.setEnablePosReturns(wanted);
        else
            state_.values().*field = wanted;
        edited();
    });
    switches_.emplace_back(field, row);
    return row;
}

QWidget* PosSettingsPage::buildSettingsContent()
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    column->addWidget(new SettingsRow({currencyCard(), taxCard()}));
    column->addWidget(new SettingsRow({warehouseCard(), labelCard()}));
    column->addWidget(productGridCard());
    column->addWidget(cartCard());
    column->addWidget(paymentMethodsCard());
    column->addWidget(new SettingsRow({returnsCard(), sessionsCard()}));
    auto* previewBox = new QWidget;
    auto* previewColumn = new QVBoxLayout(previewBox);
    preview_ = new PosReceiptPreview({state_.companyName(), state_.serverName(), state_.logo(),
                                      tr2("Thank you for your purchase!", "شكراً لتسوقكم!")});
    previewColumn->addWidget(preview_, 0, Qt::AlignHCenter);
    column->addWidget(new SettingsRow({settingsCard(tr2("Receipt Preview", "معاينة الإيصال"), kReceipt, previewBox),
                                       receiptSettingsCard()}));
    column->addWidget(new SettingsRow({preparationCard()}));
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QWidget* PosSettingsPage::currencyCard()
{
    const ThemeData& theme = AppTheme::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* grid = new QGridLayout;
    grid->addWidget(textLabel(tr2("Main Currency", "العملة الرئيسية"), 13, QFont::DemiBold, theme.scheme.onSurface, body), 0, 0);
    grid->addWidget(textLabel(tr2("Exchange Rate (LBP per USD)", "سعر الصرف (ليرة لبنانية لكل دولار)"), 13,
                              QFont::DemiBold, theme.scheme.onSurface, body),
                    0, 1);
    currencyBox_ = comboOf({{tr2("USD - US Dollar", "USD - دولار أمريكي"), QStringLiteral("USD")},
                            {tr2("LBP - Lebanese Pound", "LBP - ليرة لبنانية"), QStringLiteral("LBP")}},
                           body);
    connect(currencyBox_, &QComboBox::activated, this, [this](int index) {
        state_.values().mainCurrency = currencyBox_->itemData(index).toString();
        edited();
    });
    rateField_ = new QLineEdit(body);
    rateField_->setObjectName(QStringLiteral("exchangeRateField"));
    rateField_->setPlaceholderText(QStringLiteral("90000"));
    rateField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(rateField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_.values().exchangeRateText = text;
        edited();
    });
    grid->addWidget(currencyBox_, 1, 0);
    grid->addWidget(rateField_, 1, 1);
    column->addLayout(grid);
    column->addWidget(infoBox(tr2("Main currency will be used in POS. Receipts will show total in both currencies.",
                                  "سيتم استخدام العملة الرئيسية في نقطة البيع. ستظهر الإيصالات المجموع بكلتا العملتين.")));
    column->addStretch(1);
    return settingsCard(tr2("Currency Settings", "إعدادات العملة"), kMoney, body);
}

QWidget* PosSettingsPage::taxCard()
{
    const ThemeData& theme = AppTheme::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* top = new QHBoxLayout;
    auto* taxBox = new QVBoxLayout;
    taxBox->addWidget(textLabel(tr2("Tax Percentage", "نسبة الضريبة"), 13, QFont::DemiBold, theme.scheme.onSurface, body));
    auto* taxRow = new QHBoxLayout;
    taxField_ = new QLineEdit(body);
    taxField_->setObjectName(QStringLiteral("taxField"));
    taxField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(taxField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_.values().taxText = text;
        edited();
    });
    taxRow->addWidget(taxField_, 1);
    taxRow->addWidget(new QLabel(QStringLiteral("%"), body));
    taxBox->addLayout(taxRow);
    top->addLayout(taxBox, 1);
    top->addWidget(switchRowFor(tr2("Show Taxes", "إظهار الضرائب"), {}, &PosSettingsValues::showTaxes), 1);
    column->addLayout(top);
    column->addWidget(switchRowFor(tr2("Tax Included in Prices", "الضريبة مشمولة في الأسعار"), {},
                                   &PosSettingsValues::taxIncluded));
    column->addWidget(textLabel(tr2("When enabled, product prices already include tax. Tax will not be added to totals.",
                                    "عند التفعيل، أسعار المنتجات تشمل الضريبة بالفعل. لن تُضاف الضريبة إلى المجاميع."),
                                12, QFont::Normal, theme.colors.textSecondary, body));
    column->addStretch(1);
    return settingsCard(tr2("Tax Settings", "إعدادات الضريبة"), kReceipt, body);
}

QWidget* PosSettingsPage::warehouseCard()
{
    const ThemeData& theme = AppTheme::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(textLabel(tr2("Select the warehouse for POS orders", "اختر المستودع لطلبات نقطة البيع"), 13,
                                QFont::Normal, theme.colors.textSecondary, body));
    try {
        AppDatabase& db = options_.database();
        WarehouseSelector::Options selector;
        selector.selectedWarehouseId = state_.values().defaultWarehouseId;
        selector.label = tr2("Select Warehouse", "اختر المستودع");
        selector.onChanged = [this](const std::optional<QString>& id) {
            if (!id) return;
            state_.values().defaultWarehouseId = id;
            edited();
        };
        column->addWidget(new WarehouseSelector(db, selector, body));
    } catch (const std::exception&) {
        // No open file: nothing to choose from.
    }
    column->addWidget(infoBox(tr2("Changing the POS warehouse will only affect new orders.",
                                  "تغيير مستودع نقطة البيع سيؤثر فقط على الطلبات الجديدة.")));
    column->addStretch(1);
    return settingsCard(tr2("POS Warehouse", "مستودع نقطة البيع"), kWarehouse, body);
}

QWidget* PosSettingsPage::labelCard()
{
    const ThemeData& theme = AppTheme::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(switchRowFor(tr2("Show Price in Labels", "إظهار السعر في الملصقات"),
                                   tr2("Display product price on generated labels", "عرض سعر المنتج على الملصقات المُنشأة"),
                                   &PosSettingsValues::showPriceInLabels));
    column->addWidget(switchRowFor(tr2("Show QR Code in Labels", "إظهار رمز QR في الملصقات"),
                                   tr2("Display QR code on generated labels", "عرض رمز QR على الملصقات المُنشأة"),
                                   &PosSettingsValues::showQrCodeInLabels));
    auto* ratio = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(textLabel(tr2("Label Ratio", "نسبة الملصق"), 14, QFont::DemiBold, theme.scheme.onSurface, body));
    texts->addWidget(textLabel(tr2("Select the ratio for PDF label generation", "اختر النسبة لإنشاء ملصقات PDF"), 12,
                               QFont::Normal, theme.colors.textSecondary, body));
    ratio->addLayout(texts, 1);
    ratioBox_ = comboOf({{QStringLiteral("52:26"), QStringLiteral("52:26")}, {QStringLiteral("58:40"), QStringLiteral("58:40")}},
                        body);
    ratioBox_->setFixedWidth(100);
    connect(ratioBox_, &QComboBox::activated, this, [this](int index) {
        state_.values().labelRatio = ratioBox_->itemText(index);
        edited();
    });
    ratio->addWidget(ratioBox_);
    column->addLayout(ratio);
    column->addStretch(1);
    return settingsCard(tr2("Product Label Settings", "إعدادات ملصقات المنتجات"), kLabel, body);
}

QWidget* PosSettingsPage::tileStyleOption(const QString& style, const QString& title, const QString& description)
{
    const ThemeData& theme = AppTheme::current();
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
    texts->addWidget(textLabel(title, 14, QFont::DemiBold, theme.scheme.onSurface, option));
    texts->addWidget(textLabel(description, 12, QFont::Normal, theme.colors.textSecondary, option));
    row->addLayout(texts, 1);
    tileOptions_.emplace_back(style, option);
    return option;
}

QWidget* PosSettingsPage::productGridCard()
{
    const ThemeData& theme = AppTheme::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(textLabel(tr2("Tile style", "نمط البلاطة"), 14, QFont::DemiBold, theme.scheme.onSurface, body));
    auto* options = new QHBoxLayout;
    options->addWidget(tileStyleOption(
        QStringLiteral("classic"), tr2("Classic", "كلاسيكي"),
        tr2("Name and price below the image. Recommended for retail, grocery, pharmacies.",
            "الاسم والسعر أسفل الصورة. موصى به لمحلات التجزئة والبقالة والصيدليات.")));
    options->addWidget(tileStyleOption(
        QStringLiteral("overlay"), tr2("Overlay", "تراكب"),
        tr2("Image fills the tile, name overlayed on a gradient. Recommended for restaurants, cafés, bakeries.",
            "الصورة تملأ البلاطة والاسم يظهر فوق تدرج لوني. موصى به للمطاعم والمقاهي والمخابز.")));
    column->addLayout(options);
    column->addWidget(thinLine(body));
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
    return settingsCard(tr2("Product grid", "شبكة المنتجات"), kGrid, body, true);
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
    return settingsCard(tr2("Cart sidebar", "شريط السلة الجانبي"), kCart, body, true);
}

QWidget* PosSettingsPage::paymentMethodsCard()
{
    const ThemeData& theme = AppTheme::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(textLabel(tr2("Manage accepted payment methods", "إدارة طرق الدفع المقبولة"), 13, QFont::Normal,
                                theme.colors.textSecondary, body));
    chips_ = new QWidget(body);
    chips_->setObjectName(QStringLiteral("paymentChips"));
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
    return settingsCard(tr2("Payment Methods", "طرق الدفع"), kPayment, body, true);
}

void PosSettingsPage::renderChips()
{
    if (!chips_) return;
    const ThemeData& theme = AppTheme::current();
    // A chip's own delete button may be running: the old chips go later.
    for (QWidget* old : chips_->findChildren<QWidget*>(QStringLiteral("paymentChip"), Qt::FindDirectChildrenOnly)) {
        chips_->layout()->removeWidget(old);
        old->hide();
        old->setObjectName(QString());
        old->deleteLater();
    }
    for (const QString& method : state_.values().paymentMethods) {
        const bool cash = PosSettingsPageState::isCash(method);
        auto* chip = new QFrame(chips_);
        chip->setObjectName(QStringLiteral("paymentChip"));
        chip->setAccessibleName(method);
        QColor tint = theme.scheme.primary;
        tint.setAlpha(30);
        chip->setStyleSheet(QStringLiteral("QFrame#paymentChip { background:%1; border:1px solid %2; border-radius:14px; }")
                                .arg(cash ? tint.name(QColor::HexArgb) : theme.cardColor.name(),
                                     cash ? theme.scheme.primary.name() : theme.colors.border.name()));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(12, 4, cash ? 12 : 4, 4);
        row->addWidget(textLabel(method, 13, QFont::Normal, theme.scheme.onSurface, chip));
        if (!cash) {
            auto* remove = new QToolButton(chip);
            remove->setObjectName(QStringLiteral("removeChip"));
            remove->setAutoRaise(true);
            remove->setIcon(QIcon(MaterialIcons::pixmap(kClear, theme.colors.textSecondary, 16)));
            connect(remove, &QToolButton::clicked, this, [this, method] { removePaymentMethod(method); });
            row->addWidget(remove);
        }
        chips_->layout()->addWidget(chip);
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
    unreferencedRow_ = switchRowFor(tr2("Allow Unreferenced Returns", "السماح بمرتجعات بدون مرجع"),
                                    tr2("Allow returns without selecting an original invoice. Requires a mandatory reason "
                                        "and customer.",
                                        "السماح بإنشاء مرتجعات دون تحديد فاتورة أصلية. يتطلب سبب إلزامي وعميل."),
                                    &PosSettingsValues::allowUnreferencedReturns);
    column->addWidget(unreferencedRow_);
    column->addStretch(1);
    return settingsCard(tr2("Returns", "المرتجعات"), kReturn, body);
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
    return settingsCard(QStringLiteral("POS Sessions"), kTill, body);
}

QWidget* PosSettingsPage::receiptSettingsCard()
{
    const ThemeData& theme = AppTheme::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(switchRowFor(tr2("Show Customer Phone on Receipt", "إظهار رقم هاتف العميل على الإيصال"),
                                   tr2("Display customer phone number on printed receipts when available",
                                       "عرض رقم هاتف العميل على الإيصالات المطبوعة عند توفره"),
                                   &PosSettingsValues::showCustomerPhoneOnReceipt));
    column->addWidget(switchRowFor(tr2("Show Product/Item Count on Receipt", "إظهار عدد المنتجات والعناصر على الإيصال"),
                                   tr2("Display summary of products and items count on printed receipts",
                                       "عرض ملخص عدد المنتجات والعناصر على الإيصالات المطبوعة"),
                                   &PosSettingsValues::showProductItemCountOnReceipt));
    column->addWidget(thinLine(body));
    printerBlock_ = new QWidget(body);
    printerBlock_->setObjectName(QStringLiteral("receiptPrinterBlock"));
    new QVBoxLayout(printerBlock_);
    printerBlock_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(printerBlock_);
    column->addStretch(1);
    Q_UNUSED(theme);
    return settingsCard(tr2("Receipt Settings", "إعدادات الإيصال"), kSettings, body);
}

void PosSettingsPage::renderPrinterBlock()
{
    if (!printerBlock_) return;
    const ThemeData& theme = AppTheme::current();
    for (QWidget* old : printerBlock_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    auto* inner = new QWidget(printerBlock_);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(textLabel(QStringLiteral("Default Receipt Printer"), 14, QFont::DemiBold, theme.scheme.onSurface, inner));
    texts->addWidget(textLabel(QStringLiteral("Print receipts directly without dialog"), 12, QFont::Normal,
                               theme.colors.textSecondary, inner));
    head->addLayout(texts, 1);
    if (defaultPrinter_) {
        auto* clear = new QToolButton(inner);
        clear->setObjectName(QStringLiteral("clearDefaultPrinter"));
        clear->setToolTip(QStringLiteral("Clear default printer"));
        clear->setAutoRaise(true);
        clear->setIcon(QIcon(MaterialIcons::pixmap(kClear, theme.colors.textSecondary, 18)));
        connect(clear, &QToolButton::clicked, this, &PosSettingsPage::clearDefaultPrinter);
        head->addWidget(clear);
    }
    column->addLayout(head);
    const QIcon printerIcon(MaterialIcons::pixmap(kPrinter, theme.scheme.primary, 18));
    if (!defaultPrinter_) {
        auto* select = new QPushButton(printerIcon, QStringLiteral("Select Default Printer"), inner);
        select->setObjectName(QStringLiteral("selectDefaultPrinter"));
        // Outlined: the primary printer icon would vanish on a filled button.
        select->setProperty("variant", QStringLiteral("outlined"));
        select->setEnabled(!loadingPrinters_);
        connect(select, &QPushButton::clicked, this, &PosSettingsPage::showPrinterSelectionDialog);
        column->addWidget(select);
    } else {
        auto* box = new QFrame(inner);
        box->setObjectName(QStringLiteral("defaultPrinterBox"));
        box->setStyleSheet(QStringLiteral("QFrame#defaultPrinterBox { border:1px solid %1; border-radius:8px; }")
                               .arg(theme.colors.border.name()));
        auto* row = new QHBoxLayout(box);
        auto* icon = new QLabel(box);
        icon->setPixmap(printerIcon.pixmap(18, 18));
        row->addWidget(icon);
        auto* name = textLabel(*defaultPrinter_, 13, QFont::Normal, theme.scheme.onSurface, box);
        name->setObjectName(QStringLiteral("defaultPrinterName"));
        row->addWidget(name, 1);
        auto* change = new QPushButton(QStringLiteral("Change"), box);
        change->setObjectName(QStringLiteral("changeDefaultPrinter"));
        change->setFlat(true);
        change->setProperty("variant", QStringLiteral("text"));
        change->setEnabled(!loadingPrinters_);
        connect(change, &QPushButton::clicked, this, &PosSettingsPage::showPrinterSelectionDialog);
        row->addWidget(change);
        column->addWidget(box);
    }
    printerBlock_->layout()->addWidget(inner);
}

QWidget* PosSettingsPage::preparationCard()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    preparationRow_ = new SettingsSwitchRow(
        tr2("Preparation Printer", "طابعة التحضير"),
        tr2("Print kitchen/prep tickets to configured printers when orders are created.",
            "طباعة تذاكر المطبخ/التحضير إلى الطابعات المكونة عند إنشاء الطلبات."),
        preparationEnabled_, body);
    connect(preparationRow_, &SettingsSwitchRow::toggled, this, &PosSettingsPage::togglePreparationPrinter);
    column->addWidget(preparationRow_);
    const ThemeData& theme = AppTheme::current();
    auto* manage = new QPushButton(QIcon(MaterialIcons::pixmap(kList, theme.scheme.primary, 18)),
                                   tr2("Manage printers", "إدارة الطابعات"), body);
    manage->setObjectName(QStringLiteral("managePreparationPrinters"));
    manage->setFlat(true);
    connect(manage, &QPushButton::clicked, this, [this] {
        if (options_.openPreparationPrinters) {
            options_.openPreparationPrinters(this);
        } else if (Navigator* navigator = Navigator::root()) {
            navigator->push(new PreparationPrintersPage(services_, {options_.database}));
        }
    });
    column->addWidget(manage, 0, Qt::AlignLeading);
    return settingsCard(tr2("Preparation Printer", "طابعة التحضير"), kPrinter, body);
}

QWidget* PosSettingsPage::currencyRow(const QString& code, const QString& symbol, bool usd)
{
    const ThemeData& theme = AppTheme::current();
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    // A left-to-right mark first: "ل.ل LBP" would otherwise read as an Arabic line.
    auto* label = textLabel(QChar(0x200E) + symbol + QLatin1Char(' ') + code, 14, QFont::DemiBold, theme.scheme.onSurface, row);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    line->addWidget(label, 2);
    const auto wholeNumber = [](const QString& text) -> std::optional<double> {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    };
    const auto increment = [](const QString& text) -> std::optional<double> {
        QString plain = text;
        plain.remove(QLatin1Char('$')).remove(QLatin1Char(','));
        return PosSettingsPageState::readDecimal(plain);
    };
    int PosSettingsValues::*places = usd ? &PosSettingsValues::usdDecimalPlaces : &PosSettingsValues::lbpDecimalPlaces;
    double PosSettingsValues::*step = usd ? &PosSettingsValues::usdRoundingIncrement : &PosSettingsValues::lbpRoundingIncrement;
    auto* decimals = new CurrencyFieldWithPresets(
        {double(state_.values().*places), {0, 1, 2, 3}, [](double v) { return QString::number(int(v)); }, wholeNumber,
         [this, places](double v) {
             state_.values().*places = int(v);
             edited();
         }},
        row);
    const auto format = usd ? std::function<QString(double)>([](double v) {
        return QStringLiteral("$") + PosSettingsPageState::decimalText(v);
    })
                            : std::function<QString(double)>([](double v) { return QString::number(qint64(v)); });
    const QList<double> presets = usd ? QList<double>{0.01, 0.05, 0.1, 0.25, 0.5, 1.0}
                                      : QList<double>{100, 250, 500, 1000, 5000, 10000};
    auto* rounding = new CurrencyFieldWithPresets({state_.values().*step, presets, format, increment,
                                                   [this, step](double v) {
                                                       state_.values().*step = v;
                                                       edited();
                                                   }},
                                                  row);
    line->addWidget(decimals, 2);
    line->addSpacing(12);
    line->addWidget(rounding, 3);
    currencyFields_.emplace_back(code.toLower() + QStringLiteral("DecimalPlaces"), decimals);
    currencyFields_.emplace_back(code.toLower() + QStringLiteral("RoundingIncrement"), rounding);
    return row;
}

QWidget* PosSettingsPage::buildCurrencyContent()
{
    const ThemeData& theme = AppTheme::current();
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(content);
    icon->setPixmap(MaterialIcons::pixmap(kMoney, theme.scheme.primary, 28));
    header->addWidget(icon);
    header->addWidget(textLabel(tr2("Currency Precision Settings", "إعدادات دقة العملة"), 18, QFont::DemiBold,
                                theme.scheme.onSurface, content),
                      1);
    header->addWidget(switchRowFor(tr2("Round Intermediate Values", "تقريب القيم الوسيطة"), {},
                                   &PosSettingsValues::roundIntermediateValues));
    column->addLayout(header);
    auto* table = new QFrame(content);
    table->setObjectName(QStringLiteral("precisionTable"));
    table->setStyleSheet(QStringLiteral("QFrame#precisionTable { border:1px solid %1; border-radius:10px; }")
                             .arg(theme.colors.border.name()));
    auto* rows = new QVBoxLayout(table);
    auto* head = new QHBoxLayout;
    head->addWidget(textLabel(tr2("Currency", "العملة"), 12, QFont::DemiBold, theme.colors.textSecondary, table), 2);
    head->addWidget(textLabel(tr2("Decimal Places", "الخانات العشرية"), 12, QFont::DemiBold, theme.colors.textSecondary, table), 2);
    head->addSpacing(12);
    head->addWidget(textLabel(tr2("Rounding Increment", "مقدار التقريب"), 12, QFont::DemiBold, theme.colors.textSecondary, table), 3);
    rows->addLayout(head);
    rows->addWidget(currencyRow(QStringLiteral("USD"), QStringLiteral("$"), true));
    rows->addWidget(thinLine(table));
    rows->addWidget(currencyRow(QStringLiteral("LBP"), QStringLiteral("ل.ل"), false));
    column->addWidget(table);
    column->addWidget(infoBox(tr2("Main currency will be used in POS. Receipts will show total in both currencies.",
                                  "سيتم استخدام العملة الرئيسية في نقطة البيع. ستظهر الإيصالات المجموع بكلتا العملتين.")));
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

}  // namespace orvo
