/*
 * Shows the theme, language and navigation choices as rows of tiles and passes each pick to the
 * service that keeps it. loadSettings() copies the services' values into the page's fields, and
 * rebuild() draws every card from those fields alone. A tap runs one of the apply methods, which
 * changes the field, redraws and writes through store(). When the write throws, store() reloads,
 * so the page falls back to what the service holds.
 */
#include "app/features/settings/pages/general_settings_page.h"

#include "app/core/app_logger.h"
#include "app/features/settings/widgets/highlightable_settings_card.h"
#include "app/features/settings/widgets/settings_icons.h"
#include "app/features/settings/widgets/settings_option_tile.h"
#include "app/features/settings/widgets/settings_page_layout.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_manager.h"
#include "app/widgets/tab_place.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPointer>
#include <QVBoxLayout>

namespace orvo {

namespace {

struct Tile {
    QString label;
    char16_t icon;
    bool selected;
    std::function<void()> tap;
};

// Tiles do not change state in place: `selected` is fixed when the row is made, so a new choice
// needs a rebuild(). The stretch keeps the tiles together at the leading edge.
QWidget* tileRow(const QList<Tile>& tiles)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const Tile& t : tiles) layout->addWidget(new SettingsOptionTile(t.label, t.icon, t.selected, t.tap, row));
    layout->addStretch(1);
    return row;
}

}  // namespace

// The apply methods put the new choice into the page's fields before calling this. On a failure
// reload() therefore has to overwrite those fields from the services, not merely redraw.
void GeneralSettingsPage::store(const std::function<void()>& write)
{
    // A preference that cannot be written leaves the stored choice, and the page shows it again.
    try {
        write();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to store a general setting"), error);
        reload();
    }
}

GeneralSettingsPage::GeneralSettingsPage(GeneralSettingsServices services, const SettingsPageContext& context,
                                         QWidget* parent)
    : QWidget(parent), services_(services), context_(context)
{
    setObjectName(QStringLiteral("generalSettingsPage"));
    const ScrollingColumn area = fillPageWithScrollingColumn(this);
    // Both must be set before reload(), since rebuild() clears and fills the column.
    body_ = area.body;
    column_ = area.column;
    column_->setSpacing(0);
    reload();
}

QString GeneralSettingsPage::tr2(const char* english, const char* arabic) const
{
    return QString::fromUtf8(english_ ? english : arabic);
}

void GeneralSettingsPage::reload()
{
    loadSettings();
    rebuild();
}

void GeneralSettingsPage::loadSettings()
{
    // The wording comes from the localizations around the page, while the chosen tile and the
    // layout direction also use the locale service below.
    english_ = AppLocalizations::of(this).localeName() == QLatin1String("en");
    // Without a theme manager the field keeps its default or the last pick, and applyTheme()
    // changes only this page. The sidebar service below is optional in the same way.
    if (services_.themeManager) theme_ = services_.themeManager->currentTheme();
    const LocaleService& locale = services_.localeService;
    setLayoutDirection(english_ || locale.forceLtr() ? Qt::LeftToRight : Qt::RightToLeft);
    // Folds two stored values into one tile value: Arabic with forceLtr gives "ar_ltr", Arabic
    // without it "ar", and any other language "en", whatever forceLtr says. applyLanguage() does
    // the reverse.
    if (LocaleService::canonicalLanguageCode(locale.locale()) == QLatin1String("ar"))
        language_ = locale.forceLtr() ? QStringLiteral("ar_ltr") : QStringLiteral("ar");
    else
        language_ = QStringLiteral("en");
    if (services_.sidebar) {
        style_ = services_.sidebar->style();
        mode_ = services_.sidebar->displayMode();
    }
}

void GeneralSettingsPage::rebuild()
{
    // The tile chosen by keys keeps them, drawn anew as the chosen one.
    keepFocusAcross(body_, [this] {
        clearColumnLater(column_);
        column_->addWidget(buildThemeCard());
        column_->addWidget(buildLanguageCard());
        column_->addWidget(buildNavigationCard());
        column_->addStretch(1);
    });
}

QWidget* GeneralSettingsPage::buildThemeCard()
{
    // The tiles keep these callbacks, so they hold a guarded pointer: a tap that arrives after the
    // page is gone does nothing.
    QPointer<GeneralSettingsPage> self = this;
    const auto pick = [self](AppThemeOption o) {
        return [self, o] {
            if (self) self->applyTheme(o);
        };
    };
    QWidget* row = tileRow({{tr2("Light", "فاتح"), SettingsIcons::sun, theme_ == AppThemeOption::light, pick(AppThemeOption::light)},
                            {tr2("Light Ocean Blue", "أزرق محيطي فاتح"), SettingsIcons::waterDrop,
                             theme_ == AppThemeOption::lightOceanBlue, pick(AppThemeOption::lightOceanBlue)},
                            {tr2("Dark", "داكن"), SettingsIcons::moon, theme_ == AppThemeOption::dark, pick(AppThemeOption::dark)}});
    return new HighlightableSettingsCard({tr2("Theme", "المظهر"), SettingsIcons::palette, context_.highlightNotifier, {}, true}, row);
}

QWidget* GeneralSettingsPage::buildLanguageCard()
{
    QPointer<GeneralSettingsPage> self = this;
    // Capturing the bare pointer is fine only because the callers pass string literals, which live
    // as long as the program.
    const auto pick = [self](const char* value) {
        return [self, value] {
            if (self) self->applyLanguage(QString::fromLatin1(value));
        };
    };
    QWidget* row = tileRow({{tr2("English", "الإنجليزية"), SettingsIcons::abc, language_ == QLatin1String("en"), pick("en")},
                            {tr2("Arabic", "العربية"), SettingsIcons::textFields, language_ == QLatin1String("ar"), pick("ar")},
                            {tr2("Arabic (Left-to-Right)", "العربية (من اليسار لليمين)"), SettingsIcons::leftToRight,
                             language_ == QLatin1String("ar_ltr"), pick("ar_ltr")}});
    return new HighlightableSettingsCard({tr2("Language", "اللغة"), SettingsIcons::globe, context_.highlightNotifier, {}, true}, row);
}

QWidget* GeneralSettingsPage::buildNavigationCard()
{
    QPointer<GeneralSettingsPage> self = this;
    const auto style = [self](SidebarStyle s) {
        return [self, s] {
            if (self) self->applySidebarStyle(s);
        };
    };
    const auto mode = [self](SidebarDisplayMode m) {
        return [self, m] {
            if (self) self->applyDisplayMode(m);
        };
    };
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tileRow({{tr2("Navigation Rail", "شريط التنقل"), SettingsIcons::sideBar, style_ == SidebarStyle::rail, style(SidebarStyle::rail)},
                               {tr2("Navigation Drawer", "درج التنقل"), SettingsIcons::menuOpen, style_ == SidebarStyle::drawer,
                                style(SidebarStyle::drawer)},
                               {tr2("Grid Menu", "قائمة شبكية"), SettingsIcons::grid, style_ == SidebarStyle::grid, style(SidebarStyle::grid)}}));
    // Only the rail has a display mode, so this row comes and goes with the style on each rebuild.
    // mode_ is kept meanwhile: choosing the drawer and then the rail again shows the same mode
    // selected.
    if (style_ == SidebarStyle::rail) {
        column->addSpacing(16);
        auto* label = new QLabel(tr2("Display Mode", "وضع العرض"), content);
        label->setObjectName(QStringLiteral("displayModeLabel"));
        TextLook::apply(label, 13, QFont::Medium, AppTheme::current().colors.textSecondary);
        column->addWidget(label);
        column->addSpacing(8);
        column->addWidget(tileRow({{tr2("Compact", "مضغوط"), SettingsIcons::compact, mode_ == SidebarDisplayMode::compact,
                                    mode(SidebarDisplayMode::compact)},
                                   {tr2("Expanded", "موسّع"), SettingsIcons::sideBar, mode_ == SidebarDisplayMode::expanded,
                                    mode(SidebarDisplayMode::expanded)}}));
    }
    return new HighlightableSettingsCard(
        {tr2("Navigation Style", "أسلوب التنقل"), SettingsIcons::menu, context_.highlightNotifier, {}, true}, content);
}

// Labels are compared as shown, so `label` must be in the page's current language. isVisibleTo()
// asks whether the tile would show if the page did, so this also works before the page is on
// screen and passes over hidden tiles.
QWidget* GeneralSettingsPage::tile(const QString& label) const
{
    for (SettingsOptionTile* t : findChildren<SettingsOptionTile*>())
        if (t->label() == label && t->isVisibleTo(this)) return t;
    return nullptr;
}

// Redraws before writing, so the pick shows at once. If setTheme() throws, store() reads the
// manager's theme back and draws the page a second time.
void GeneralSettingsPage::applyTheme(AppThemeOption option)
{
    theme_ = option;
    rebuild();
    if (services_.themeManager) store([this, option] { services_.themeManager->setTheme(option); });
}

void GeneralSettingsPage::applyLanguage(const QString& value)
{
    // Unknown values are dropped before any field changes, as language_ must name one of the
    // tiles.
    if (value != QLatin1String("en") && value != QLatin1String("ar") && value != QLatin1String("ar_ltr")) return;
    language_ = value;
    // Told first, while the keys are still on the tile that chose: the
    // settings make this page again in the new language and give them back
    // to that place there.
    store([this, value] {
        // Splits the value into a locale and a flag: "ar_ltr" becomes "ar" with true, "ar" becomes
        // "ar" with false, and "en" becomes "en" with false.
        services_.localeService.setLocale(value == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("ar"),
                                           value == QLatin1String("ar_ltr"));
    });
    // After a failed write store() has already put the stored language back into language_, so
    // this draws the stored choice and not the refused one.
    rebuild();
}

// The rebuild also adds or removes the display mode row, which depends on style_. The stored
// display mode is not touched.
void GeneralSettingsPage::applySidebarStyle(SidebarStyle style)
{
    style_ = style;
    rebuild();
    if (services_.sidebar) store([this, style] { services_.sidebar->setStyle(style); });
}

// Does not check the style: called while the rail is not chosen, it stores the mode but no tile
// shows it.
void GeneralSettingsPage::applyDisplayMode(SidebarDisplayMode mode)
{
    mode_ = mode;
    rebuild();
    if (services_.sidebar) store([this, mode] { services_.sidebar->setDisplayMode(mode); });
}

}  // namespace orvo

#include "moc_general_settings_page.cpp"
