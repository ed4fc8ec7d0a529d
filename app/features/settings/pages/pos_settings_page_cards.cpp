// The section cards and the currency tab of PosSettingsPage.
#include "app/features/settings/pages/pos_settings_page.h"

#include "app/data/app_database.h"
#include "app/features/settings/pages/pos_settings_page_parts.h"
#include "app/features/settings/pages/preparation_printers_page.h"
#include "app/features/settings/widgets/currency_field_with_presets.h"
#include "app/features/settings/widgets/highlightable_settings_card.h"
#include "app/features/settings/widgets/pos_receipt_preview.h"
#include "app/features/settings/widgets/settings_icons.h"
#include "app/features/settings/widgets/settings_page_layout.h"
#include "app/features/settings/widgets/settings_row.h"
#include "app/features/settings/widgets/settings_switch_row.h"
#include "app/widgets/warehouse_selector.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"
#include "app/utils/search_text.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace orvo {

namespace {

// Each pair is the text shown and the data kept with it. Where the text is translated, the data
// gives the stored value a form that does not depend on the language.
QComboBox* comboOf(const QList<std::pair<QString, QString>>& entries, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (const auto& [text, data] : entries) box->addItem(text, data);
    return box;
}

// A unit written inside a field at its trailing end ("%"), painted by the
// field after its own face; the typed text keeps clear of it.
class FieldSuffix : public QObject {
public:
    // The field is the parent and deletes this object with itself, so the caller need not keep the
    // pointer.
    FieldSuffix(QLineEdit* field, QString text) : QObject(field), field_(field), text_(std::move(text))
    {
        setObjectName(QStringLiteral("fieldSuffix"));
        keepRoom();
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != field_) return false;
        // Both changes alter the room needed or the side it lies on, so the margins are worked out
        // again. The event itself still goes on to the field.
        if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange) keepRoom();
        if (event->type() != QEvent::Paint) return false;
        // Calling event() directly passes by the event filters, so this does not come back here.
        // The field must paint first, because its background would cover a suffix drawn earlier.
        field_->event(event);
        QPainter painter(field_);
        painter.setFont(field_->font());
        painter.setPen(AppTheme::current().colors.textSecondary);
        const int width = field_->fontMetrics().horizontalAdvance(text_);
        // With a field 200 wide and a suffix 14 wide, the text starts at 200 - 12 - 14 = 174. In a
        // right-to-left field the trailing end is the left one, and it starts at 12.
        const int x = field_->isRightToLeft() ? kEdge : field_->width() - kEdge - width;
        painter.drawText(QRect(x, 0, width, field_->height()), Qt::AlignCenter, text_);
        // Reports the paint as handled. Returning false would let the field paint a second time,
        // over the suffix.
        return true;
    }

private:
    static constexpr int kEdge = 12;
    // Reserves the suffix's width plus the edge on the side where it is drawn: 14 + 12 = 26 pixels
    // in the example above. The vertical margins are kept, while the one on the opposite side is
    // set to 0.
    void keepRoom()
    {
        const QMargins m = field_->textMargins();
        const int room = field_->fontMetrics().horizontalAdvance(text_) + kEdge;
        field_->setTextMargins(field_->isRightToLeft() ? QMargins(room, m.top(), 0, m.bottom())
                                                       : QMargins(0, m.top(), room, m.bottom()));
    }

    QLineEdit* field_;
    QString text_;
};

}  // namespace

QWidget* PosSettingsPage::buildSettingsContent()
{
    // Has no parent yet; the tab stack in buildPage() takes it over when the page is added.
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
    // The company name, server name and logo are handed over while building. A reload builds a new
    // preview and so brings in what the state has loaded since.
    preview_ = new PosReceiptPreview({state_.companyName(), state_.serverName(), state_.logo(),
                                      tr2("Thank you for your purchase!", "شكراً لتسوقكم!")});
    previewColumn->addWidget(preview_, 0, Qt::AlignHCenter);
    column->addWidget(new SettingsRow({settingsCard(tr2("Receipt Preview", "معاينة الإيصال"), SettingsIcons::receipt, previewBox),
                                       receiptSettingsCard()}));
    column->addWidget(new SettingsRow({preparationCard()}));
    // Takes up the spare height in a tall window, so the cards stay together at the top.
    column->addStretch(1);
    // Comes after the layout has been set, as QScrollArea requires: a layout given to the content
    // later would leave it invisible.
    scroll->setWidget(content);
    return scroll;
}

QWidget* PosSettingsPage::currencyCard()
{
    const ThemeData& theme = AppTheme::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    // Headings in row 0 and fields in row 1 keep the two fields level, even when one heading wraps
    // onto a second line and the other does not.
    auto* grid = new QGridLayout;
    grid->addWidget(makeWrappedText(tr2("Main Currency", "العملة الرئيسية"), 13, QFont::DemiBold, theme.scheme.onSurface, body), 0, 0);
    grid->addWidget(makeWrappedText(tr2("Exchange Rate (LBP per USD)", "سعر الصرف (ليرة لبنانية لكل دولار)"), 13,
                              QFont::DemiBold, theme.scheme.onSurface, body),
                    0, 1);
    currencyBox_ = comboOf({{tr2("USD - US Dollar", "USD - دولار أمريكي"), QStringLiteral("USD")},
                            {tr2("LBP - Lebanese Pound", "LBP - ليرة لبنانية"), QStringLiteral("LBP")}},
                           body);
    // activated is emitted for a user's choice and not for setCurrentIndex(), so render() can set
    // the box without writing to the state. The stored value is the item's data, "LBP" for
    // instance, never the translated text.
    connect(currencyBox_, &QComboBox::activated, this, [this](int index) {
        state_.values().mainCurrency = currencyBox_->itemData(index).toString();
        edited();
    });
    // The rate is kept as typed text, so a half-written number can stand in the state while the
    // user is still typing.
    rateField_ = numberFieldFor(QStringLiteral("exchangeRateField"), &PosSettingsValues::exchangeRateText, body);
    // A hint in the empty field. It is not a value and does not reach the state.
    rateField_->setPlaceholderText(QStringLiteral("90000"));
    grid->addWidget(currencyBox_, 1, 0);
    grid->addWidget(rateField_, 1, 1);
    column->addLayout(grid);
    column->addWidget(infoBox(tr2("Main currency will be used in POS. Receipts will show total in both currencies.",
                                  "سيتم استخدام العملة الرئيسية في نقطة البيع. ستظهر الإيصالات المجموع بكلتا العملتين.")));
    column->addStretch(1);
    return settingsCard(tr2("Currency Settings", "إعدادات العملة"), SettingsIcons::money, body);
}

QWidget* PosSettingsPage::taxCard()
{
    const ThemeData& theme = AppTheme::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* top = new QHBoxLayout;
    auto* taxBox = new QVBoxLayout;
    taxBox->addWidget(makeWrappedText(tr2("Tax Percentage", "نسبة الضريبة"), 13, QFont::DemiBold, theme.scheme.onSurface, body));
    taxField_ = numberFieldFor(QStringLiteral("taxField"), &PosSettingsValues::taxText, body);
    // Not kept in a variable, since the field owns it and deletes it.
    new FieldSuffix(taxField_, QStringLiteral("%"));
    taxBox->addWidget(taxField_);
    top->addLayout(taxBox, 1);
    // The true asks for the stacked form of the row, which here shares one line with the tax
    // field; the row below takes the default form.
    top->addWidget(switchRowFor(tr2("Show Taxes", "إظهار الضرائب"), {}, &PosSettingsValues::showTaxes, true), 1);
    column->addLayout(top);
    column->addWidget(switchRowFor(tr2("Tax Included in Prices", "الضريبة مشمولة في الأسعار"), {},
                                   &PosSettingsValues::taxIncluded));
    column->addWidget(makeWrappedText(tr2("When enabled, product prices already include tax. Tax will not be added to totals.",
                                    "عند التفعيل، أسعار المنتجات تشمل الضريبة بالفعل. لن تُضاف الضريبة إلى المجاميع."),
                                12, QFont::Normal, theme.colors.textSecondary, body));
    column->addStretch(1);
    return settingsCard(tr2("Tax Settings", "إعدادات الضريبة"), SettingsIcons::receipt, body);
}

QWidget* PosSettingsPage::warehouseCard()
{
    const ThemeData& theme = AppTheme::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(makeWrappedText(tr2("Select the warehouse for POS orders", "اختر المستودع لطلبات نقطة البيع"), 13,
                                QFont::Normal, theme.colors.textSecondary, body));
    // options_.database() throws when no file is open. The card is then built without the selector
    // but keeps its texts, so the page as a whole still opens.
    try {
        AppDatabase& db = options_.database();
        WarehouseSelector::Options selector;
        // The selector gets its value here and render() does not touch it. A warehouse put into
        // the state by other code would show after the next reload().
        selector.selectedWarehouseId = state_.values().defaultWarehouseId;
        selector.label = tr2("Select Warehouse", "اختر المستودع");
        selector.onChanged = [this](const std::optional<QString>& id) {
            // An empty choice is ignored, so a warehouse once chosen can be replaced from this
            // card but not removed.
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
    return settingsCard(tr2("POS Warehouse", "مستودع نقطة البيع"), SettingsIcons::warehouse, body);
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
    texts->addWidget(makeWrappedText(tr2("Label Ratio", "نسبة الملصق"), 14, QFont::DemiBold, theme.scheme.onSurface, body));
    texts->addWidget(makeWrappedText(tr2("Select the ratio for PDF label generation", "اختر النسبة لإنشاء ملصقات PDF"), 12,
                               QFont::Normal, theme.colors.textSecondary, body));
    ratio->addLayout(texts, 1);
    // Text and data are the same here, because a ratio such as "52:26" reads alike in both
    // languages.
    ratioBox_ = comboOf({{QStringLiteral("52:26"), QStringLiteral("52:26")}, {QStringLiteral("58:40"), QStringLiteral("58:40")}},
                        body);
    ratioBox_->setFixedWidth(100);
    connect(ratioBox_, &QComboBox::activated, this, [this](int index) {
        // Stores the visible text, and render() finds the entry again with findText(). The entries
        // must therefore keep exactly the stored spelling; translating or reformatting them would
        // leave the box blank.
        state_.values().labelRatio = ratioBox_->itemText(index);
        edited();
    });
    ratio->addWidget(ratioBox_);
    column->addLayout(ratio);
    column->addStretch(1);
    return settingsCard(tr2("Product Label Settings", "إعدادات ملصقات المنتجات"), SettingsIcons::label, body);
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
    column->addWidget(pos_cards::thinLine(body));
    // An empty frame at this point. render(), which buildPage() calls at its end, fills it through
    // renderPrinterBlock(), and later changes replace the contents without building the card
    // again.
    printerBlock_ = new QWidget(body);
    printerBlock_->setObjectName(QStringLiteral("receiptPrinterBlock"));
    // A layout constructed with a widget installs itself there, so the next line and
    // renderPrinterBlock() can reach it through layout().
    new QVBoxLayout(printerBlock_);
    printerBlock_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(printerBlock_);
    column->addStretch(1);
    Q_UNUSED(theme);
    return settingsCard(tr2("Receipt Settings", "إعدادات الإيصال"), SettingsIcons::settings, body);
}

// Draws the block anew from defaultPrinter_ and loadingPrinters_. Whoever changes either of them
// has to call this afterwards, or the buttons and the name go stale.
void PosSettingsPage::renderPrinterBlock()
{
    // Makes the call harmless before the receipt card has been built for the first time.
    if (!printerBlock_) return;
    const ThemeData& theme = AppTheme::current();
    // The call may come from a click on a button inside this very block, as with clearing the
    // printer. Deleting at once would destroy the button while its signal is still running, so
    // deletion waits for the event loop and hiding keeps the old contents from showing until then.
    // Direct children are enough, because the rest goes with them.
    for (QWidget* old : printerBlock_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    auto* inner = new QWidget(printerBlock_);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    // English in both languages: a label aligns by its text's own direction,
    // which put these at the far side of an Arabic card.
    const Qt::Alignment start =
        Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    QLabel* title = makeWrappedText(QStringLiteral("Default Receipt Printer"), 14, QFont::DemiBold, theme.scheme.onSurface, inner);
    QLabel* hint = makeWrappedText(QStringLiteral("Print receipts directly without dialog"), 12, QFont::Normal,
                                   theme.colors.textSecondary, inner);
    for (QLabel* l : {title, hint}) {
        l->setObjectName(QStringLiteral("printerBlockText"));
        // AlignAbsolute keeps Qt from swapping left and right by the direction of the text, so the
        // side picked from the page's layout direction stands.
        l->setAlignment(start | Qt::AlignVCenter);
        texts->addWidget(l);
    }
    head->addLayout(texts, 1);
    // Clearing makes sense only with a printer set; without one the heading line has no button.
    if (defaultPrinter_) {
        auto* clear = new QToolButton(inner);
        clear->setObjectName(QStringLiteral("clearDefaultPrinter"));
        clear->setToolTip(QStringLiteral("Clear default printer"));
        clear->setAutoRaise(true);
        clear->setIcon(QIcon(MaterialIcons::pixmap(pos_cards::kClear, theme.colors.textSecondary, 18)));
        connect(clear, &QToolButton::clicked, this, &PosSettingsPage::clearDefaultPrinter);
        head->addWidget(clear);
    }
    column->addLayout(head);
    const QIcon printerIcon(MaterialIcons::pixmap(SettingsIcons::print, theme.scheme.primary, 18));
    // Two faces of one block: a single button while no printer is set, otherwise a box with its
    // name and a button to change it. Both buttons start the same listing.
    if (!defaultPrinter_) {
        auto* select = new QPushButton(printerIcon, QStringLiteral("Select Default Printer"), inner);
        select->setObjectName(QStringLiteral("selectDefaultPrinter"));
        // Outlined: the primary printer icon would vanish on a filled button.
        select->setProperty("variant", QStringLiteral("outlined"));
        // Disabled while the list is being read. showPrinterSelectionDialog() draws the block at
        // the start and again at the end, and the second pass enables the button.
        select->setEnabled(!loadingPrinters_);
        connect(select, &QPushButton::clicked, this, &PosSettingsPage::showPrinterSelectionDialog);
        column->addWidget(select);
    } else {
        auto* box = new QFrame(inner);
        box->setObjectName(QStringLiteral("defaultPrinterBox"));
        // Addressed by object name, so the border stays on the box. A rule without a selector
        // would also put it around the labels and the button inside.
        box->setStyleSheet(QStringLiteral("QFrame#defaultPrinterBox { border:1px solid %1; border-radius:8px; }")
                               .arg(theme.colors.border.name()));
        auto* row = new QHBoxLayout(box);
        auto* icon = new QLabel(box);
        icon->setPixmap(printerIcon.pixmap(18, 18));
        row->addWidget(icon);
        auto* name = makeWrappedText(*defaultPrinter_, 13, QFont::Normal, theme.scheme.onSurface, box);
        name->setObjectName(QStringLiteral("defaultPrinterName"));
        row->addWidget(name, 1);
        auto* change = new QPushButton(QStringLiteral("Change"), box);
        change->setObjectName(QStringLiteral("changeDefaultPrinter"));
        change->setFlat(true);
        change->setProperty("variant", QStringLiteral("text"));
        // Follows the same flag as the select button, since a change of printer runs the same
        // listing.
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
    // This row is not entered in switches_, as it stands for no field of PosSettingsValues.
    // render() sets it separately from preparationEnabled_.
    preparationRow_ = new SettingsSwitchRow(
        tr2("Preparation Printer", "طابعة التحضير"),
        tr2("Print kitchen/prep tickets to configured printers when orders are created.",
            "طباعة تذاكر المطبخ/التحضير إلى الطابعات المكونة عند إنشاء الطلبات."),
        preparationEnabled_, body);
    // Goes to the feature change and not through edited(), so flipping it leaves the page's
    // unsaved state alone.
    connect(preparationRow_, &SettingsSwitchRow::toggled, this, &PosSettingsPage::togglePreparationPrinter);
    column->addWidget(preparationRow_);
    const ThemeData& theme = AppTheme::current();
    auto* manage = new QPushButton(QIcon(MaterialIcons::pixmap(SettingsIcons::list, theme.scheme.primary, 18)),
                                   tr2("Manage printers", "إدارة الطابعات"), body);
    manage->setObjectName(QStringLiteral("managePreparationPrinters"));
    manage->setFlat(true);
    connect(manage, &QPushButton::clicked, this, [this] {
        // A handler passed in the options takes precedence over the navigator. Where there is
        // neither handler nor navigator, the click does nothing.
        if (options_.openPreparationPrinters) {
            options_.openPreparationPrinters(this);
        } else if (Navigator* navigator = Navigator::forOpening(this)) {
            // Passes on this page's own database function, so both pages work on the same file
            // even when the options named a different one from the services.
            navigator->push(new PreparationPrintersPage(services_, {options_.database}));
        }
    });
    column->addWidget(manage, 0, Qt::AlignLeading);
    return settingsCard(tr2("Preparation Printer", "طابعة التحضير"), SettingsIcons::print, body);
}

// Serves both currencies: the flag usd picks the fields, presets and number format, while code
// gives the names under which render() finds the two fields again.
QWidget* PosSettingsPage::currencyRow(const QString& code, const QString& symbol, bool usd)
{
    const ThemeData& theme = AppTheme::current();
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    // A left-to-right mark first: "ل.ل LBP" would otherwise read as an Arabic line.
    auto* label = makeWrappedText(QChar(0x200E) + symbol + QLatin1Char(' ') + code, 14, QFont::DemiBold, theme.scheme.onSurface, row);
    // AlignLeading follows the direction of the text. The mark at the front makes that
    // left-to-right for both rows, so "$ USD" and the pound line start on the same side.
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    line->addWidget(label, 2);
    // Reads the typed decimal places. " 2 " gives 2, while "2.5" or an empty text gives no value,
    // because toInt() accepts whole numbers only.
    const auto wholeNumber = [](const QString& text) -> std::optional<double> {
        bool ok = false;
        const int value = latinNumberText(text).trimmed().toInt(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    };
    // Undoes the decoration a displayed amount may carry: "$1,000" becomes "1000" before it is
    // read as a decimal.
    const auto increment = [](const QString& text) -> std::optional<double> {
        QString plain = text;
        plain.remove(QLatin1Char('$')).remove(QLatin1Char(','));
        return PosSettingsPageState::readDecimal(plain);
    };
    // Pointers to members choose the field once. The handlers below capture them by value and so
    // write to the right currency without testing usd again, long after this method has returned.
    int PosSettingsValues::*places = usd ? &PosSettingsValues::usdDecimalPlaces : &PosSettingsValues::lbpDecimalPlaces;
    double PosSettingsValues::*step = usd ? &PosSettingsValues::usdRoundingIncrement : &PosSettingsValues::lbpRoundingIncrement;
    auto* decimals = new CurrencyFieldWithPresets(
        {double(state_.values().*places), {0, 1, 2, 3}, [](double v) { return QString::number(int(v)); }, wholeNumber,
         [this, places](double v) {
             // The field works in doubles but the state keeps whole places, so the value is cut to
             // an int here: 2.0 is stored as 2.
             state_.values().*places = int(v);
             edited();
         }},
        row);
    // The two lambdas have different types, and the conditional operator needs one common type,
    // hence the explicit std::function on both sides.
    const auto format = usd ? std::function<QString(double)>([](double v) {
        return QStringLiteral("$") + PosSettingsPageState::decimalText(v);
    })
                            : std::function<QString(double)>([](double v) {
                                  // Cut to a whole number as a figure, not as a 64-bit integer:
                                  // a huge increment read as -9223372036854775808.
                                  return QString::number(std::trunc(v), 'f', 0);
                              });
    // The steps follow the size of the amounts: cents up to one dollar on one side, 100 to 10000
    // pounds on the other.
    const QList<double> presets = usd ? QList<double>{0.01, 0.05, 0.1, 0.25, 0.5, 1.0}
                                      : QList<double>{100, 250, 500, 1000, 5000, 10000};
    // Starts from the stored increment. Later values come through setValue() in render(), which
    // looks the field up by name.
    auto* rounding = new CurrencyFieldWithPresets({state_.values().*step, presets, format, increment,
                                                   [this, step](double v) {
                                                       state_.values().*step = v;
                                                       edited();
                                                   }},
                                                  row);
    // The shares 2, 2 and 3 with a gap of 12 are repeated in the heading line of
    // buildCurrencyContent(). A change here has to be made there too, or the headings drift away
    // from their columns.
    line->addWidget(decimals, 2);
    line->addSpacing(12);
    line->addWidget(rounding, 3);
    // For "USD" this gives "usdDecimalPlaces" and "usdRoundingIncrement", the names listed in
    // render(). The pointers stay valid until buildPage() deletes the body and clears the list.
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
    icon->setPixmap(MaterialIcons::pixmap(SettingsIcons::money, theme.scheme.primary, 28));
    header->addWidget(icon);
    header->addWidget(makeWrappedText(tr2("Currency Precision Settings", "إعدادات دقة العملة"), 18, QFont::DemiBold,
                                theme.scheme.onSurface, content),
                      1);
    // An ordinary switch over the edited values, unlike the number fields below, which report
    // through handlers of their own.
    header->addWidget(switchRowFor(tr2("Round Intermediate Values", "تقريب القيم الوسيطة"), {},
                                   &PosSettingsValues::roundIntermediateValues));
    column->addLayout(header);
    auto* table = new QFrame(content);
    table->setObjectName(QStringLiteral("precisionTable"));
    // The object name limits the border to the table's frame, leaving the labels and fields inside
    // it without one.
    table->setStyleSheet(QStringLiteral("QFrame#precisionTable { border:1px solid %1; border-radius:10px; }")
                             .arg(theme.colors.border.name()));
    auto* rows = new QVBoxLayout(table);
    auto* head = new QHBoxLayout;
    // Same shares as in currencyRow(), so that each heading stands over its column.
    head->addWidget(makeWrappedText(tr2("Currency", "العملة"), 12, QFont::DemiBold, theme.colors.textSecondary, table), 2);
    head->addWidget(makeWrappedText(tr2("Decimal Places", "الخانات العشرية"), 12, QFont::DemiBold, theme.colors.textSecondary, table), 2);
    head->addSpacing(12);
    head->addWidget(makeWrappedText(tr2("Rounding Increment", "مقدار التقريب"), 12, QFont::DemiBold, theme.colors.textSecondary, table), 3);
    rows->addLayout(head);
    // The last argument picks the dollar fields of the state and must agree with the code beside
    // it, since the names are made from the code and the values from the flag.
    rows->addWidget(currencyRow(QStringLiteral("USD"), QStringLiteral("$"), true));
    rows->addWidget(pos_cards::thinLine(table));
    rows->addWidget(currencyRow(QStringLiteral("LBP"), QStringLiteral("ل.ل"), false));
    column->addWidget(table);
    column->addWidget(infoBox(tr2("Main currency will be used in POS. Receipts will show total in both currencies.",
                                  "سيتم استخدام العملة الرئيسية في نقطة البيع. ستظهر الإيصالات المجموع بكلتا العملتين.")));
    // Keeps the table at its natural height, with the spare room gathered below it.
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

}  // namespace orvo
