/*
 * Lets the user switch the tables and kitchen display modules on or off and set how tables behave.
 * A single State holds what is shown: loadState fills it from the services, the store methods
 * change it after a successful write, and render copies it into the widgets. Switching a module
 * may take time, so toggling_ locks the switches and the format list until finishToggle runs. The
 * tables view is created on demand as a second page of the stack and removed when it closes.
 */
#include "app/features/settings/pages/restaurant_settings_page.h"

#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/data/app_database.h"
#include "app/features/core/feature_manager.h"
#include "app/features/restaurant/services/restaurant_table_settings_service.h"
#include "app/features/settings/widgets/highlightable_settings_card.h"
#include "app/features/settings/widgets/settings_icons.h"
#include "app/features/settings/widgets/settings_page_layout.h"
#include "app/features/settings/widgets/settings_switch_row.h"
#include "app/l10n/app_localizations.h"
#include "app/pages/page_registry.h"
#include "app/services/kitchen/kitchen_display_launcher.h"
#include "app/services/remote/postgres_service.h"
#include "app/theme/app_theme.h"
#include "app/utils/while_alive.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"
#include "app/widgets/text_look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvo {

namespace {
// These ids are used to read and to switch the modules, and finishToggle compares against
// kTablesId to choose which state field to update.
const QString kTablesId = switches::tablesManagement.name();
const QString kKitchenId = switches::kitchenDisplay.name();

// The position in this array is the format's index elsewhere: state_.format and the entries of
// formatList_ use the same order, so all three must change together.
constexpr TableNumberFormat kFormats[] = {TableNumberFormat::shortFormat, TableNumberFormat::longFormat,
                                          TableNumberFormat::custom};

// The reverse of kFormats: longFormat gives 1 and custom gives 2. A value not in the array falls
// back to 0, the short format, so the result can be used as an index.
int formatIndex(TableNumberFormat format)
{
    for (int i = 0; i < 3; ++i) {
        if (kFormats[i] == format) return i;
    }
    return 0;
}

// The order display as a page of the main window, closed by its back arrow.
void pushDisplayPage()
{
    const Route route = routes::kitchenDisplay;
    Navigator* navigator = Navigator::root();
    // Both conditions are checked before the page is created: without a root navigator there is
    // nowhere to push it, and an unregistered route cannot be built.
    if (!navigator || !PageRegistry::has(route)) {
        AppLogger::w(QStringLiteral("No order display page to open in this window"));
        return;
    }
    navigator->push(PageRegistry::create(route));
}
}  // namespace

// buildSettings has to come first because loadState writes into the prefix field and render
// touches the other widgets without null checks. english_ is set before that, since the texts are
// chosen while building.
RestaurantSettingsPage::RestaurantSettingsPage(SettingsServices services, RestaurantSettingsOptions options,
                                               const SettingsPageContext& context, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), options_(std::move(options)), context_(context)
{
    setObjectName(QStringLiteral("restaurantSettingsPage"));
    english_ = AppLocalizations::of(this).localeName() == QLatin1String("en");
    setLayoutDirection(readingDirection(services_.locale));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);
    buildSettings();
    loadState();
    render();
}

QString RestaurantSettingsPage::tr2(const char* english, const char* arabic) const
{
    return QString::fromUtf8(english_ ? english : arabic);
}

// Builds the widgets with placeholder values; the real ones arrive with the first render. The
// error label sits above the cards and stays hidden unless loading failed.
void RestaurantSettingsPage::buildSettings()
{
    const ScrollingColumn area = makeScrollingColumn(stack_);
    QWidget* body = area.body;
    QVBoxLayout* column = area.column;
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(16);
    errorLabel_ = new QLabel(body);
    errorLabel_->setObjectName(QStringLiteral("loadError"));
    errorLabel_->setWordWrap(true);
    TextLook::apply(errorLabel_, 13, QFont::Normal, AppTheme::current().colors.error);
    errorLabel_->hide();
    column->addWidget(errorLabel_);
    column->addWidget(buildModulesCard());
    // Kept as a member because render hides this card as a whole while tables management is off.
    behaviourCard_ = buildBehaviourCard();
    column->addWidget(behaviourCard_);
    column->addStretch(1);
    // Must be the first page added: closing the tables view goes back to index 0.
    stack_->addWidget(area.scroll);
}

// Makes a flat text button with an icon in the theme's primary colour. The colours are fixed when
// it is built.
QPushButton* RestaurantSettingsPage::actionButton(char16_t icon, const QString& text, QWidget* parent)
{
    const ThemeData& theme = AppTheme::current();
    // "&" would mark a shortcut letter and vanish.
    auto* button = new QPushButton(MaterialIcons::icon(icon, theme.scheme.primary, 18),
                                   QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QColor hover = theme.scheme.primary;
    // The hover colour is the primary one at 8 % opacity. It is written with its alpha, as
    // #14rrggbb, because the plain colour name would drop the alpha and fill the button solidly.
    hover.setAlphaF(0.08f);
    button->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;font-weight:600;border:none;"
                                         "border-radius:6px;padding:6px 8px}QPushButton:hover{background:%2}")
                              .arg(theme.scheme.primary.name(), hover.name(QColor::HexArgb)));
    return button;
}

// Each module has a switch row and a button under it that opens the module; render shows the
// button while the module is on. The switches start as off and are set from the state later.
QWidget* RestaurantSettingsPage::buildModulesCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    tablesRow_ = new SettingsSwitchRow(
        tr2("Tables Management", "إدارة الطاولات"),
        tr2("Floors, sections, and tables for dine-in. When ON, you can manage tables and link orders to tables from POS.",
            "طوابق وأقسام وطاولات لتناول الطعام في المكان. عند التفعيل يمكنك إدارة الطاولات وربط الطلبات بالطاولات من نقطة "
            "البيع."),
        false, content);
    manageTables_ = actionButton(SettingsIcons::tables, tr2("Manage floors & tables", "إدارة الطوابق والطاولات"), content);
    manageTables_->setObjectName(QStringLiteral("manageTables"));
    kitchenRow_ = new SettingsSwitchRow(
        tr2("Kitchen Display", "شاشة المطبخ"),
        tr2("Show orders on a full-screen display for kitchen or prep. Mark orders as preparing, ready, or completed.",
            "عرض الطلبات على شاشة كاملة للمطبخ أو التحضير."),
        false, content);
    openDisplay_ = actionButton(SettingsIcons::restaurant, tr2("Open order display", "فتح عرض الطلبات"), content);
    openDisplay_->setObjectName(QStringLiteral("openOrderDisplay"));
    column->addWidget(tablesRow_);
    // AlignLeading follows the layout direction, so the button sits on the left in English and on
    // the right in Arabic.
    column->addWidget(manageTables_, 0, Qt::AlignLeading);
    column->addWidget(kitchenRow_);
    column->addWidget(openDisplay_, 0, Qt::AlignLeading);
    connect(tablesRow_, &SettingsSwitchRow::toggled, this, &RestaurantSettingsPage::toggleTablesManagement);
    connect(kitchenRow_, &SettingsSwitchRow::toggled, this, &RestaurantSettingsPage::toggleKitchenDisplay);
    // The lambda drops the signal's own argument: clicked carries false for a button that cannot
    // be checked, and connected directly it would ask to close the view.
    connect(manageTables_, &QPushButton::clicked, this, [this] { showTablesManagement(true); });
    connect(openDisplay_, &QPushButton::clicked, this, &RestaurantSettingsPage::openOrderDisplay);
    return new HighlightableSettingsCard(
        {tr2("Tables Management", "إدارة الطاولات"), SettingsIcons::grid, context_.highlightNotifier, {}, true}, content);
}

// Builds four option switches, the number format list and the prefix field. The options are known
// by their index from here on, so a new one needs the same place in this table, in render and in
// storeOption.
QWidget* RestaurantSettingsPage::buildBehaviourCard()
{
    const ThemeData& theme = AppTheme::current();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // Each row holds the English title and description, then the Arabic title and description;
    // hence the pairs 0 with 2 and 1 with 3 below.
    const char* texts[4][4] = {
        {"Require table for dine-in", "Block completing a dine-in order without a selected table.",
         "إلزام اختيار طاولة للأكل في المطعم", "منع إتمام طلب أكل في المطعم دون اختيار طاولة."},
        {"Auto-clear table after payment", "When an order is paid, set the table back to available.",
         "تحرير الطاولة تلقائياً بعد الدفع", "عند دفع الطلب، إعادة الطاولة إلى متاحة."},
        {"Show table time elapsed", "Show how long a table has been occupied.", "إظهار وقت الجلوس على الطاولة",
         "إظهار مدة جلوس الطاولة."},
        {"Enable reservations", "Allow setting a table to reserved.", "تفعيل الحجوزات", "السماح بتعيين طاولة كمحجوزة."},
    };
    for (int i = 0; i < 4; ++i) {
        optionRows_[i] = new SettingsSwitchRow(tr2(texts[i][0], texts[i][2]), tr2(texts[i][1], texts[i][3]), false, content);
        // The index is captured by value, so each switch keeps its own number after the loop has
        // moved on.
        connect(optionRows_[i], &SettingsSwitchRow::toggled, this, [this, i](bool wanted) { storeOption(i, wanted); });
        column->addWidget(optionRows_[i]);
    }
    auto* heading = new QLabel(tr2("Table number format", "تنسيق رقم الطاولة"), content);
    TextLook::apply(heading, 14, QFont::DemiBold, theme.scheme.onSurface);
    column->addSpacing(8);
    column->addWidget(heading);
    formatList_ = new QComboBox(content);
    formatList_->setObjectName(QStringLiteral("tableNumberFormat"));
    // The closed list box lays its text out in the application's direction,
    // not the page's: each Arabic choice is isolated as right to left so its
    // brackets stay in place either way.
    formatList_->addItems({tr2("Short (T1, T2)", "\u2067قصير (T1, T2)\u2069"), tr2("Long (Table 1, Table 2)", "\u2067طويل (طاولة 1, طاولة 2)\u2069"),
                           tr2("Custom prefix", "بادئة مخصصة")});
    // activated is sent for a choice made by the user and not for setCurrentIndex, so render can
    // set the list without storing the format again.
    connect(formatList_, &QComboBox::activated, this, &RestaurantSettingsPage::storeFormat);
    column->addWidget(formatList_);
    prefixBox_ = new QWidget(content);
    auto* prefixColumn = new QVBoxLayout(prefixBox_);
    prefixColumn->setContentsMargins(0, 4, 0, 0);
    prefixColumn->setSpacing(4);
    // Isolated as the choices are: it is also the placeholder of a field
    // whose text (a Latin prefix) lays it out left to right, where the bare
    // text put the bracket before the Latin example.
    auto* prefixLabel = new QLabel(tr2("Prefix (e.g. T)", "\u2067البادئة (مثلاً T)\u2069"), prefixBox_);
    TextLook::apply(prefixLabel, 12, QFont::Normal, theme.colors.textSecondary);
    prefixField_ = new QLineEdit(QStringLiteral("T"), prefixBox_);
    prefixField_->setObjectName(QStringLiteral("customPrefix"));
    prefixField_->setPlaceholderText(prefixLabel->text());
    prefixLabel->setBuddy(prefixField_);
    prefixColumn->addWidget(prefixLabel);
    prefixColumn->addWidget(prefixField_);
    // Every change is stored as it stands, an empty text included.
    connect(prefixField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        try {
            services_.tables.setTableNumberFormatCustomPrefix(text);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to store the table number prefix"), error);
            EnhancedSnackBar::showError(this, tr2("Error", "خطأ"));
        }
    });
    column->addWidget(prefixBox_);
    return new HighlightableSettingsCard({tr2("Tables behaviour", "سلوك الطاولات"), SettingsIcons::settings, nullptr, {}, true},
                                         content);
}

// Reads into a fresh State, so nothing from an earlier load survives. If reading the number format
// throws, for example, the four options before it are shown as stored, while the format, the
// prefix and both module switches get their defaults.
void RestaurantSettingsPage::loadState()
{
    State read;
    loadError_.clear();
    // Each value read before a failure is shown; the rest keep their defaults.
    try {
        FeatureManager& features = services_.features;
        // The feature manager is initialized before its states are read further down; a failure
        // here skips the table settings too.
        features.initialize();
        const RestaurantTableSettingsService& settings = services_.tables;
        read.requireTable = settings.getRequireTableForDineIn();
        read.autoClear = settings.getAutoClearTableAfterPayment();
        read.showTimeElapsed = settings.getShowTableTimeElapsed();
        read.reservations = settings.getEnableReservations();
        read.format = formatIndex(settings.getTableNumberFormat());
        read.prefix = settings.getTableNumberFormatCustomPrefix();
        read.tablesManagement = features.isFeatureEnabled(kTablesId);
        read.kitchenDisplay = features.isFeatureEnabled(kKitchenId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to load the restaurant settings"), error);
        loadError_ = QString::fromUtf8(error.what());
    }
    // Taken over after a failure as well, so the page shows what could be read together with the
    // error.
    state_ = read;
    prefixField_->setText(state_.prefix);
}

// Closes the tables view first, so the user is back on the settings when they are read again. A
// module switch that is still running is not cancelled, and the controls stay locked until it
// ends.
void RestaurantSettingsPage::reload()
{
    showTablesManagement(false);
    loadState();
    render();
}

// Sets the widgets from state_, loadError_ and toggling_, overwriting whatever a click did to
// them. That is how a switch returns to its old position when its value could not be stored: the
// state did not change, and render shows it again.
void RestaurantSettingsPage::render()
{
    errorLabel_->setText(tr2("Could not read the restaurant settings: ", "تعذرت قراءة إعدادات المطعم: ") + loadError_);
    errorLabel_->setVisible(!loadError_.isEmpty());
    tablesRow_->toggle()->setChecked(state_.tablesManagement);
    kitchenRow_->toggle()->setChecked(state_.kitchenDisplay);
    manageTables_->setVisible(state_.tablesManagement);
    openDisplay_->setVisible(state_.kitchenDisplay);
    behaviourCard_->setVisible(state_.tablesManagement);
    // Same order as optionRows_ and as the cases in storeOption; a swap here would show one
    // option's value on another's switch.
    const bool values[4] = {state_.requireTable, state_.autoClear, state_.showTimeElapsed, state_.reservations};
    for (int i = 0; i < 4; ++i) optionRows_[i]->toggle()->setChecked(values[i]);
    // One module change locks the other switches too, so no second change can start from them
    // before the first has finished.
    for (SettingsSwitchRow* row : {tablesRow_, kitchenRow_, optionRows_[0], optionRows_[1], optionRows_[2], optionRows_[3]})
        row->toggle()->setEnabled(!toggling_);
    formatList_->setCurrentIndex(state_.format);
    formatList_->setEnabled(!toggling_);
    // The index must be between 0 and 2 here; formatIndex and storeFormat both keep it there.
    prefixBox_->setVisible(kFormats[state_.format] == TableNumberFormat::custom);
}

void RestaurantSettingsPage::toggleTablesManagement(bool wanted)
{
    toggle(kTablesId, "Tables Management", "إدارة الطاولات", wanted);
}

void RestaurantSettingsPage::toggleKitchenDisplay(bool wanted)
{
    toggle(kKitchenId, "Kitchen Display", "شاشة المطبخ", wanted);
}

// Runs one module change at a time and ignores a request that comes during another. Switching off
// gives its result at once, while switching on needs the account's database name and answers
// through a future; both end in finishToggle.
void RestaurantSettingsPage::toggle(const QString& featureId, const char* english, const char* arabic, bool wanted)
{
    if (toggling_) return;
    toggling_ = true;
    // Made before render disables the switches, because Qt moves the keyboard focus away from a
    // focused widget that becomes disabled. moved follows directly after, once that has happened.
    toggleKeys_ = DisabledKeys(this);
    render();
    toggleKeys_.moved();
    FeatureManager& features = services_.features;
    const QString name = tr2(english, arabic);
    if (!wanted) {
        // disableFeature runs before finishToggle is entered, as its result is an argument, so the
        // controls are already locked while it works.
        finishToggle(featureId, name, wanted, features.disableFeature(featureId));
        return;
    }
    QPointer<RestaurantSettingsPage> self = this;
    whileAlive(this, features.enableFeature(featureId, services_.account.dbname()))
        .then([self, featureId, name, wanted](bool changed) {
            if (self) self->finishToggle(featureId, name, wanted, changed);
        });
}

// Ends a change of either kind: updates the state, unlocks the controls and, if something did
// change, tells the owner and the user.
void RestaurantSettingsPage::finishToggle(const QString& featureId, const QString& name, bool wanted, bool changed)
{
    // Asked before render enables the switches again, so that step cannot influence the answer;
    // giveBack must wait until after it.
    const bool keysUntouched = toggleKeys_.untouched();
    // A refused change leaves the switch where it was; the feature has logged why.
    if (changed) services_.features.refreshAllFeatureStates();
    // The state takes the value the manager reports after its refresh and not the wanted one, so
    // the switch shows what is really in force.
    const bool stored = services_.features.isFeatureEnabled(featureId);
    if (changed) (featureId == kTablesId ? state_.tablesManagement : state_.kitchenDisplay) = stored;
    // Cleared before render, which would otherwise leave the switches disabled.
    toggling_ = false;
    render();
    if (keysUntouched) toggleKeys_.giveBack();
    if (!changed) return;
    // The callback is optional, and it runs when the page already shows the new state and accepts
    // input again.
    if (context_.onSettingsChanged) context_.onSettingsChanged();
    // The English name stands first, as in "Kitchen Display app enabled successfully"; in Arabic
    // the name goes between the verb phrase and the closing word.
    EnhancedSnackBar::showSuccess(this, english_ ? name + (wanted ? QStringLiteral(" app enabled successfully")
                                                                  : QStringLiteral(" app disabled successfully"))
                                                 : (wanted ? QStringLiteral("تم تفعيل تطبيق ")
                                                           : QStringLiteral("تم تعطيل تطبيق ")) +
                                                       name + QStringLiteral(" بنجاح"));
}

// Stores one of the four options and then renders in either case. Index 2, for instance, calls
// setShowTableTimeElapsed and updates showTimeElapsed.
void RestaurantSettingsPage::storeOption(int index, bool wanted)
{
    RestaurantTableSettingsService& settings = services_.tables;
    // Must follow the order of the cases below, or a stored value would be noted under another
    // option.
    bool* fields[4] = {&state_.requireTable, &state_.autoClear, &state_.showTimeElapsed, &state_.reservations};
    // The switch moves only once the value is stored.
    try {
        switch (index) {
        case 0: settings.setRequireTableForDineIn(wanted); break;
        case 1: settings.setAutoClearTableAfterPayment(wanted); break;
        case 2: settings.setShowTableTimeElapsed(wanted); break;
        // Takes index 3, the last one that buildBehaviourCard hands out.
        default: settings.setEnableReservations(wanted); break;
        }
        *fields[index] = wanted;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to store a table option"), error);
        EnhancedSnackBar::showError(this, tr2("Error", "خطأ"));
    }
    render();
}

// Stores the chosen format; the render that follows also shows the prefix box for index 2 and
// hides it for 0 and 1. After a failed write the list jumps back to the former choice.
void RestaurantSettingsPage::storeFormat(int index)
{
    // Guards the array access below: a combo box uses -1 for no entry, which would read outside
    // kFormats.
    if (index < 0 || index > 2) return;
    try {
        services_.tables.setTableNumberFormat(kFormats[index]);
        state_.format = index;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to store the table number format"), error);
        EnhancedSnackBar::showError(this, tr2("Error", "خطأ"));
    }
    render();
}

// Opens or closes the tables view above the settings. Both directions can be repeated: opening
// again keeps the present view, and closing without one just selects the settings page.
void RestaurantSettingsPage::showTablesManagement(bool shown)
{
    if (!shown) {
        stack_->setCurrentIndex(0);
        if (QWidget* view = tablesView_) {
            // Cleared before the deferred deletion, so a second close in the same turn finds
            // nothing to delete and a new view can be opened right away.
            tablesView_ = nullptr;
            view->deleteLater();
        }
        return;
    }
    if (tablesView_) return;
    // A database given in the options takes precedence over the services' own.
    AppDatabase& db = options_.database ? *options_.database : services_.database();
    EmbeddedTablesViewInputs tables;
    tables.openInTill = options_.openTableOrderInTill;
    QPointer<RestaurantSettingsPage> self = this;
    // Called from the view's own button: the view goes a turn later.
    tables.onClose = [self] {
        if (self) self->showTablesManagement(false);
    };
    // The view comes from a function in the options, which must be set before the view can be
    // opened. The pointer is kept so that the view can be found and deleted on closing.
    tablesView_ = options_.makeTablesView(db, services_.tables, tables, stack_);
    stack_->addWidget(tablesView_);
    stack_->setCurrentWidget(tablesView_);
}

// Null while the settings are shown, and already null when a closed view is still waiting for its
// deletion.
QWidget* RestaurantSettingsPage::tablesView() const
{
    return tablesView_;
}

void RestaurantSettingsPage::openOrderDisplay()
{
    // An opener from the options replaces pushDisplayPage. The choice is made at each click and
    // passed on as a function, so the launcher decides whether it is used.
    std::function<void()> inWindow = options_.openDisplayInWindow ? options_.openDisplayInWindow : pushDisplayPage;
    KitchenDisplayLauncher::openKitchenDisplayOnSeparateScreen(this, inWindow, options_.displayProgram);
}

}  // namespace orvo

#include "moc_restaurant_settings_page.cpp"
