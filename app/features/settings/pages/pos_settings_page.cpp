/*
 * Builds a three-tab page and keeps its controls in step with the values held in state_. A reload
 * reads those values, deletes the old widgets, builds new ones and lets render() fill them. A
 * user's change runs the other way: a handler writes state_.values(), then edited() renders again
 * and tells the hub, while rendering_ keeps the first path from setting off the second. The
 * default printer and the preparation switch go straight to their services, and the page keeps a
 * copy of the result for drawing.
 */
#include "app/features/settings/pages/pos_settings_page.h"

#include "app/core/switch_ids.h"

#include "app/data/app_database.h"
#include "app/features/core/feature_manager.h"
#include "app/features/settings/pages/preparation_printers_page.h"
#include "app/features/settings/widgets/currency_field_with_presets.h"
#include "app/features/settings/widgets/highlightable_settings_card.h"
#include "app/features/settings/widgets/pos_printer_dialog.h"
#include "app/features/settings/widgets/pos_receipt_preview.h"
#include "app/features/settings/widgets/settings_highlight_notifier.h"
#include "app/features/settings/widgets/settings_icons.h"
#include "app/features/settings/widgets/settings_switch_row.h"
#include "app/l10n/app_localizations.h"
#include "app/services/printing/printer_service.h"
#include "app/services/remote/postgres_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/utils/while_alive.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"
#include "app/widgets/text_look.h"
#include "app/widgets/focus_keeper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvo {

namespace {
// One id for reading, enabling and disabling the feature, so that the switch shows the same
// feature it changes.
const QString kPreparationPrinter = switches::preparationPrinter.name();

// A card-like tab of the strip: raised and in its accent colour when selected.
class PosCardTab : public QFrame {
public:
    PosCardTab(char16_t icon, const QString& label, QColor accent, std::function<void()> onTap, QWidget* parent)
        : QFrame(parent), icon_(new QLabel(this)), label_(new QLabel(label, this)), bar_(new QFrame(this)),
          iconCode_(icon), accent_(accent), onTap_(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 16, 8);
        bar_->setFixedSize(3, 18);
        row->addWidget(bar_);
        row->addWidget(icon_);
        row->addWidget(label_);
        row->addStretch(1);
    }
    // The icon is a pixmap with its colour painted in, so it has to be drawn again at each change
    // of selection; a style sheet alone would not recolour it.
    void setSelected(bool selected)
    {
        const ThemeData& theme = AppTheme::current();
        // The accent keeps its hue but is shaded to read on the tab (amber on white did not).
        const QColor ink = selected ? readableTone(accent_, theme.cardColor) : theme.colors.textSecondary;
        icon_->setPixmap(MaterialIcons::pixmap(iconCode_, ink, 20));
        // Its own sheet: the frame's sheet would otherwise keep the label's old colour.
        label_->setStyleSheet(QStringLiteral("color:%1; font-size:14px; font-weight:%2; background:transparent; border:none;")
                                  .arg(ink.name())
                                  .arg(selected ? 600 : 400));
        // A hidden bar takes no room in the row, so icon and label move aside a little when the
        // tab becomes selected.
        bar_->setVisible(selected);
        bar_->setStyleSheet(QStringLiteral("background:%1; border-radius:1px;").arg(accent_.name()));
        // The rules go by the object name posCardTab, which buildTabBar() sets before the first
        // selectTab(). Both states keep a 1px border, transparent when not selected, so the tab
        // does not change size.
        setStyleSheet(selected ? QStringLiteral("PosCardTab, QFrame#posCardTab { background:%1; border:1px solid %2; "
                                                "border-radius:10px; }")
                                     .arg(theme.cardColor.name(), accent_.name())
                               : QStringLiteral("QFrame#posCardTab { background:transparent; border:1px solid "
                                                "transparent; border-radius:10px; }"));
        setProperty("selected", selected);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Qt sends the release to the widget that took the press, even when the pointer has left
        // it. Testing the position lets the user cancel a tap by dragging off the tab before
        // letting go.
        if (rect().contains(event->position().toPoint())) onTap_();
    }

private:
    QLabel* icon_;
    QLabel* label_;
    QFrame* bar_;
    char16_t iconCode_;
    QColor accent_;
    std::function<void()> onTap_;
};

// A page handed no file of its own reads the services' file.
PosSettingsPage::Options withDatabase(PosSettingsPage::Options options, const SettingsServices& services)
{
    // Filled in once here, so the rest of the page can call options_.database() without testing it
    // for being empty.
    if (!options.database) options.database = services.database.function();
    return options;
}
}  // namespace

// The order of the members in the class matters here: options_ reads services_, since the
// parameter has already been moved from, and state_ takes the database function out of options_.
// Reordering those declarations would read members not yet constructed.
PosSettingsPage::PosSettingsPage(SettingsServices services, const SettingsPageContext& context, Options options,
                                 QWidget* parent)
    : QWidget(parent), services_(std::move(services)), context_(context), options_(withDatabase(std::move(options), services_)),
      state_(options_.database)
{
    setObjectName(QStringLiteral("posSettingsPage"));
    // Read once for the life of the page. reload() builds the widgets again but keeps this
    // language.
    english_ = AppLocalizations::of(this).localeName() == QLatin1String("en");
    setLayoutDirection(english_ ? Qt::LeftToRight : Qt::RightToLeft);
    state_.setEnglish(english_);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    if (context_.highlightNotifier) {
        // Made before the cards listen: a named card on the first tab is shown before it flashes.
        connect(context_.highlightNotifier, &SettingsHighlightNotifier::changed, this, [this] {
            const std::optional<QString>& section = context_.highlightNotifier->highlightedSection();
            // card() doubles as the test of whether the section belongs to this page: a title it
            // does not find leaves the open tab alone.
            if (section && tab_ != 0 && card(*section)) selectTab(0);
        });
    }
    // A virtual call inside a constructor reaches this class's own version, which is the one
    // wanted here. It comes last because building needs the language, the direction and outer_.
    reload();
}

QString PosSettingsPage::tr2(const char* english, const char* arabic) const
{
    return QString::fromUtf8(english_ ? english : arabic);
}

// The page is built even when load() reports failure, from whatever values the state then holds;
// in that case the printer fields keep their earlier contents. tab_ is not reset, so the user
// stays on the same tab.
void PosSettingsPage::reload()
{
    // A local read of one row: short enough for the UI thread.
    if (state_.load()) loadPrinterStates();
    buildPage();
}

void PosSettingsPage::loadPrinterStates()
{
    services_.features.initialize();  // once per process
    preparationEnabled_ = services_.features.isFeatureEnabled(kPreparationPrinter);
    // A failure to read the default printer counts as having none: the page still opens and the
    // printer block offers a choice.
    try {
        defaultPrinter_ = services_.printers.getDefaultPrinterName();
    } catch (const std::exception&) {
        defaultPrinter_.reset();
    }
}

void PosSettingsPage::buildPage()
{
    // Deletes at once, not through the event loop, so this must not be reached from a signal of a
    // widget inside body_. An open printer dialog survives, because its parent is the page and not
    // body_.
    delete body_;
    // These lists hold plain pointers into the deleted body and are filled by appending. Left
    // uncleared, render() would walk over dead widgets.
    switches_.clear();
    tileOptions_.clear();
    currencyFields_.clear();
    tabButtons_.clear();
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    tabBar_ = buildTabBar();
    column->addWidget(tabBar_);
    tabs_ = new QStackedWidget(body_);
    // The order of these three calls gives the stack its indexes, 0 to 2, and must match the tabs
    // array in buildTabBar().
    tabs_->addWidget(buildSettingsContent());
    tabs_->addWidget(buildCurrencyContent());
    tabs_->addWidget(buildSessionsContent());
    column->addWidget(tabs_, 1);
    outer_->addWidget(body_);
    selectTab(tab_);
    // Comes last, since it needs every control in place: the combo boxes, for example, still stand
    // on their first entry until now.
    render();
}

QWidget* PosSettingsPage::buildTabBar()
{
    auto* strip = new QWidget(body_);
    strip->setObjectName(QStringLiteral("posTabBar"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 8);
    const ThemeData& theme = AppTheme::current();
    const struct {
        char16_t icon;
        QString label;
        QColor accent;
    } tabs[] = {
        {SettingsIcons::settings, tr2("Settings", "الإعدادات"), theme.colors.success},
        {SettingsIcons::money, tr2("Currency", "العملة"), theme.colors.amber},
        {SettingsIcons::history, tr2("POS Sessions", "جلسات نقطة البيع"), theme.colors.info},
    };
    for (int i = 0; i < 3; ++i) {
        QPointer<PosSettingsPage> self = this;
        auto* tab = new PosCardTab(tabs[i].icon, tabs[i].label, tabs[i].accent, [self, i] {
            if (self) self->selectTab(i);
        }, strip);
        tab->setObjectName(QStringLiteral("posCardTab"));
        // The tab is a bare frame without text of its own, so a screen reader needs the name given
        // here.
        tab->setAccessibleName(tabs[i].label);
        tabButtons_.append(tab);
        row->addWidget(tab, 1);
    }
    return strip;
}

void PosSettingsPage::selectTab(int index)
{
    // An index out of range goes to the nearest tab: -1 opens 0 and 7 opens 2. The cast below
    // holds because buildTabBar() is what fills tabButtons_, with PosCardTab objects.
    tab_ = std::clamp(index, 0, 2);
    if (tabs_) tabs_->setCurrentIndex(tab_);
    for (int i = 0; i < tabButtons_.size(); ++i) static_cast<PosCardTab*>(tabButtons_[i])->setSelected(i == tab_);
}

QWidget* PosSettingsPage::buildSessionsContent()
{
    // An empty label stands in for the view, so the stack still has a page at index 2.
    if (!options_.makeSessionsView) return new QLabel(body_);
    try {
        return options_.makeSessionsView(options_.database(), body_);
    } catch (const std::exception&) {
        return new QLabel(body_);  // no open file: nothing to list
    }
}

HighlightableSettingsCard* PosSettingsPage::card(const QString& title) const
{
    for (HighlightableSettingsCard* c : findChildren<HighlightableSettingsCard*>()) {
        // The search goes through all descendants, including those of a dialog parented to this
        // page. Comparing windows leaves such cards out.
        if (c->title() == title && c->window() == window()) return c;
    }
    return nullptr;
}

SettingsSwitchRow* PosSettingsPage::switchRow(const QString& title) const
{
    for (SettingsSwitchRow* row : findChildren<SettingsSwitchRow*>()) {
        // Titles are compared as displayed, so the caller must pass the one in the page's
        // language. With equal titles the first row found wins.
        if (row->title() == title) return row;
    }
    return nullptr;
}

CurrencyFieldWithPresets* PosSettingsPage::currencyField(const QString& name) const
{
    // The names are put together in currencyRow() from the lower-case code, as in
    // "usdDecimalPlaces".
    for (const auto& [key, field] : currencyFields_) {
        if (key == name) return field;
    }
    return nullptr;
}

void PosSettingsPage::edited()
{
    // Setting a control from render() can emit the same signal as a user's change. Without this
    // test that would render again from inside render() and report a change nobody made.
    if (rendering_) return;
    render();
    if (context_.onSettingsChanged) context_.onSettingsChanged();
}

void PosSettingsPage::render()
{
    // Must be back to false on every way out: while it is true, edited() drops what the user
    // changes. An early return added below would have to reset it.
    rendering_ = true;
    const PosSettingsValues& v = state_.values();
    // A currency that is not in the box gives -1 from findData() and is shown as entry 0, USD. The
    // stored value itself is not altered by that.
    if (currencyBox_) currencyBox_->setCurrentIndex(std::max(0, currencyBox_->findData(v.mainCurrency)));
    // setText() moves the cursor to the end, and an edit renders the page again. Writing only a
    // differing text keeps the cursor in place while someone types in the middle of the number.
    if (rateField_ && rateField_->text() != v.exchangeRateText) rateField_->setText(v.exchangeRateText);
    if (taxField_ && taxField_->text() != v.taxText) taxField_->setText(v.taxText);
    // Unlike the currency above, an unknown ratio leaves the box blank, as findText() returns -1.
    if (ratioBox_) ratioBox_->setCurrentIndex(ratioBox_->findText(v.labelRatio));
    for (const auto& [field, row] : switches_) row->toggle()->setChecked(v.*field);
    if (unreferencedRow_) unreferencedRow_->setVisible(v.enablePosReturns);
    for (const auto& [style, option] : tileOptions_) {
        option->setProperty("selected", v.productTileStyle == style);
        const ThemeData& theme = AppTheme::current();
        const bool on = v.productTileStyle == style;
        // The first arg() fills %1 with the border width, and the pair after it fills %2 and %3.
        // The chosen tile's background is the primary colour at alpha 20 of 255, about 8%, written
        // as #14rrggbb because 20 is 14 in hexadecimal.
        option->setStyleSheet(QStringLiteral("QFrame#tileStyleOption { border:%1px solid %2; border-radius:10px; "
                                             "background:%3; }")
                                  .arg(on ? 2 : 1)
                                  .arg(on ? theme.scheme.primary.name() : theme.colors.border.name(),
                                       on ? QColor(theme.scheme.primary.red(), theme.scheme.primary.green(),
                                                   theme.scheme.primary.blue(), 20)
                                                .name(QColor::HexArgb)
                                          : QStringLiteral("transparent")));
        if (auto* radio = option->findChild<QLabel*>(QStringLiteral("tileRadio"))) {
            radio->setPixmap(MaterialIcons::pixmap(on ? char16_t(0xe837) : char16_t(0xe836),
                                                   on ? theme.scheme.primary : theme.colors.textSecondary, 20));
        }
    }
    // The whole-number places are widened to double so that all four values pass through one loop.
    // A name that differs from those in currencyRow() would leave its field unset without any
    // error.
    const std::pair<QString, double> numbers[] = {
        {QStringLiteral("usdDecimalPlaces"), v.usdDecimalPlaces},
        {QStringLiteral("usdRoundingIncrement"), v.usdRoundingIncrement},
        {QStringLiteral("lbpDecimalPlaces"), v.lbpDecimalPlaces},
        {QStringLiteral("lbpRoundingIncrement"), v.lbpRoundingIncrement},
    };
    for (const auto& [name, value] : numbers) {
        if (CurrencyFieldWithPresets* field = currencyField(name)) field->setValue(value);
    }
    if (preparationRow_) {
        // Shows the state last read from FeatureManager, so during a change the switch stands on
        // the old value, disabled.
        preparationRow_->toggle()->setChecked(preparationEnabled_);
        preparationRow_->toggle()->setEnabled(!togglingPreparation_);
    }
    renderChips();
    renderPrinterBlock();
    rendering_ = false;
}

void PosSettingsPage::saveSettings(std::function<void(bool saved)> done)
{
    const PosSettingsPageState::SaveOutcome outcome = state_.save();
    // On failure nothing is rendered or reloaded, so the edits stay on the page for another try.
    // done is called once on either path.
    if (!outcome.saved) {
        EnhancedSnackBar::showError(this, outcome.message);
        done(false);
        return;
    }
    EnhancedSnackBar::showSuccessOnceDurable(this, outcome.durable, outcome.message);
    loadPrinterStates();
    render();
    done(true);
}

void PosSettingsPage::addPaymentMethod()
{
    const qsizetype before = state_.values().paymentMethods.size();
    // A rejected text stays in the field for the user to correct. An accepted one that did not
    // lengthen the list is cleared, yet is not reported as a change.
    if (!state_.addPaymentMethod(newMethodField_->text())) return;
    const bool grew = state_.values().paymentMethods.size() != before;
    newMethodField_->clear();
    if (grew) edited();
}

void PosSettingsPage::removePaymentMethod(const QString& method)
{
    if (state_.removePaymentMethod(method)) edited();
}

void PosSettingsPage::togglePreparationPrinter(bool wanted)
{
    // One change at a time: a request arriving while another runs is dropped, not queued.
    if (togglingPreparation_) return;
    togglingPreparation_ = true;
    // The switch pressed by keys keeps them while the change runs.
    DisabledKeys keys(this);
    // Disabling a focused switch makes Qt move the focus away, so keys has to exist before this
    // call and is told afterwards that the move has happened.
    render();
    keys.moved();
    QPointer<PosSettingsPage> self = this;
    FeatureManager& features = services_.features;
    // Shared by both directions. It holds keys by value and the manager by reference, so it can
    // still run after the page is gone.
    const auto finish = [self, &features, keys](bool changed) {
        // Asked before render() enables the switch again, and acted on after it, since a disabled
        // widget cannot take the focus.
        const bool keysUntouched = keys.untouched();
        // Stands before the test of self on purpose: the rest of the application needs the new
        // feature states even if the page was closed meanwhile.
        if (changed) features.refreshAllFeatureStates();
        if (!self) return;
        self->togglingPreparation_ = false;
        // Read back instead of taken from wanted, so a change that failed returns the switch to
        // the state actually held.
        self->preparationEnabled_ = features.isFeatureEnabled(kPreparationPrinter);
        self->render();
        if (keysUntouched) keys.giveBack();
        if (self->context_.onSettingsChanged) self->context_.onSettingsChanged();
    };
    if (!wanted) {
        finish(features.disableFeature(kPreparationPrinter));
        return;
    }
    // Enabling finishes later. The application object as context brings finish to the UI thread
    // and does not tie it to the page, which is why finish checks self.
    features.enableFeature(kPreparationPrinter, services_.account.dbname()).then(QCoreApplication::instance(), finish);
}

void PosSettingsPage::showPrinterSelectionDialog()
{
    // The flag blocks a second listing, and the redraw below disables the buttons that would start
    // one.
    if (loadingPrinters_) return;
    loadingPrinters_ = true;
    renderPrinterBlock();
    // CUPS is asked on a worker; the continuation runs here only while the page lives.
    whileAlive(this, services_.printers.getAvailablePrinters()).then([this](const std::vector<SystemPrinter>& printers) {
        // Cleared before the redraw, or the new buttons would come up disabled.
        loadingPrinters_ = false;
        renderPrinterBlock();
        openPrinterDialog(printers);
    });
}

void PosSettingsPage::openPrinterDialog(const std::vector<SystemPrinter>& printers)
{
    // On a refresh the old dialog is still open and is replaced by one with the new list. When a
    // dialog deletes itself on closing, the QPointer turns null and this step is skipped.
    if (printerDialog_) printerDialog_->deleteLater();
    printerDialog_ = new PosPrinterDialog(printers, defaultPrinter_, this);
    printerDialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(printerDialog_, &PosPrinterDialog::printerChosen, this, &PosSettingsPage::selectDefaultPrinter);
    connect(printerDialog_, &PosPrinterDialog::refreshRequested, this, &PosSettingsPage::showPrinterSelectionDialog,
            Qt::QueuedConnection);
    // Returns at once; the choice arrives later through printerChosen.
    printerDialog_->open();
}

void PosSettingsPage::selectDefaultPrinter(const SystemPrinter& printer)
{
    // Stored here and now without going through edited(), so choosing a printer does not count as
    // an unsaved change. The copy in defaultPrinter_ has to follow by hand, as
    // renderPrinterBlock() draws from it.
    services_.printers.setDefaultPrinter(printer);
    defaultPrinter_ = printer.name;
    renderPrinterBlock();
    EnhancedSnackBar::showSuccess(this, tr2("Default printer set to: ", "تم تعيين الطابعة الافتراضية: ") + printer.name);
}

void PosSettingsPage::clearDefaultPrinter()
{
    services_.printers.clearDefaultPrinter();
    // Must come before the redraw, which picks between the "Select" button and the printer's name
    // by this value.
    defaultPrinter_.reset();
    renderPrinterBlock();
    EnhancedSnackBar::showInfo(this, tr2("Default printer cleared", "تم مسح الطابعة الافتراضية"));
}

}  // namespace orvo

#include "moc_pos_settings_page.cpp"
