#include "app/pages/home_profile_menu.h"

#include "app/pages/sign_out_sync_dialog.h"

#include "app/l10n/locale_service.h"
#include "app/pages/home_page_catalog.h"
#include "app/pages/home_profile_button.h"
#include "app/theme/app_fonts.h"
#include "app/theme/theme_manager.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/text_look.h"
#include "app/theme/app_theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace orvo {

namespace {
constexpr char16_t kPalette = 0xe40a;
constexpr char16_t kLanguage = 0xe894;
constexpr char16_t kSettings = 0xe8b8;
constexpr char16_t kSystemUpdate = 0xe62a;
constexpr char16_t kLogout = 0xe9ba;
constexpr char16_t kLightMode = 0xe518;
constexpr char16_t kWaterDrop = 0xe798;
constexpr char16_t kDarkMode = 0xe51c;
constexpr int kPanelWidth = 220;

constexpr int kHeaderAvatar = 40;

// The chosen choice of a submenu reads in the primary colour.
void tintChosen(QMenu* submenu)
{
    submenu->setStyleSheet(QStringLiteral("QMenu::item:checked{color:%1}").arg(AppTheme::current().scheme.primary.name()));
}

QIcon glyph(char16_t code)
{
    return MaterialIcons::icon(code, AppTheme::current().colors.textSecondary, 20);
}

// The initial in a circle tinted with the primary colour.
class HeaderAvatar : public QWidget {
public:
    HeaderAvatar(const QString& initial, QWidget* parent) : QWidget(parent), initial_(initial)
    {
        setObjectName(QStringLiteral("profileHeaderAvatar"));
        setFixedSize(kHeaderAvatar, kHeaderAvatar);
        setProperty("initial", initial);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor primary = AppTheme::current().scheme.primary;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = primary;
        fill.setAlphaF(0.12);
        QColor border = primary;
        border.setAlphaF(0.3);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        QFont font = AppFonts::uiFont();
        font.setPixelSize(18);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(primary);
        painter.drawText(rect(), Qt::AlignCenter, initial_);
    }

private:
    QString initial_;
};

// The panel's head: the avatar, and the name on one line above "Profile".
class ProfileHeader : public QWidget {
public:
    ProfileHeader(const QString& username, const QString& caption, int width, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("profileHeaderView"));
        const ThemeData& theme = AppTheme::current();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(12);
        row->addWidget(new HeaderAvatar(HomeProfileButton::initialOf(username), this));
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        auto* name = new QLabel(this);
        name->setObjectName(QStringLiteral("profileHeaderName"));
        TextLook::apply(name, 15, QFont::DemiBold, theme.scheme.onSurface);
        const int nameWidth = width - 24 - 12 - kHeaderAvatar;
        name->setText(name->fontMetrics().elidedText(username, Qt::ElideRight, nameWidth));
        name->setToolTip(plainToolTip(username));
        auto* under = new QLabel(caption, this);
        under->setObjectName(QStringLiteral("profileHeaderCaption"));
        TextLook::apply(under, 12, QFont::Normal, theme.colors.textSecondary);
        // Both on the reading side, a Latin name on an Arabic page too.
        const Qt::Alignment side =
            (parent && parent->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        name->setAlignment(side | Qt::AlignVCenter);
        under->setAlignment(side | Qt::AlignVCenter);
        column->addWidget(name);
        column->addWidget(under);
        row->addLayout(column, 1);
    }
};
}  // namespace

QString HomeProfileMenu::languageValue(const LocaleService& locale)
{
    if (locale.locale() != QLatin1String("ar")) return QStringLiteral("en");
    return locale.forceLtr() ? QStringLiteral("ar_ltr") : QStringLiteral("ar");
}

namespace {

// The theme submenu, its title naming the current theme.
void addThemeMenu(QMenu* menu, ThemeManager* manager)
{
    const auto tr2 = HomePageCatalog::tr2;
    const AppThemeOption current = manager->currentTheme();
    // The names the settings page gives them, in the program's language.
    const std::array themes{std::tuple{AppThemeOption::light, "Light", "فاتح", kLightMode},
                            std::tuple{AppThemeOption::lightOceanBlue, "Light Ocean Blue", "أزرق محيطي فاتح", kWaterDrop},
                            std::tuple{AppThemeOption::dark, "Dark", "داكن", kDarkMode}};
    QString currentName;
    for (const auto& [option, name, arabic, icon] : themes)
        if (option == current) currentName = tr2(name, arabic);
    QMenu* themeMenu = menu->addMenu(glyph(kPalette), tr2("Theme", "المظهر") + QStringLiteral("  ·  ") + currentName);
    themeMenu->setObjectName(QStringLiteral("profileThemeMenu"));
    themeMenu->setMinimumWidth(HomeProfileMenu::kSubmenuWidth);
    tintChosen(themeMenu);
    for (const auto& [option, name, arabic, icon] : themes) {
        // The chosen one's glyph in the primary colour, the others' in the secondary.
        const QColor tone = option == current ? AppTheme::current().scheme.primary : AppTheme::current().colors.textSecondary;
        QAction* item = themeMenu->addAction(MaterialIcons::icon(icon, tone, 20), tr2(name, arabic));
        item->setObjectName(QStringLiteral("theme_") + QString::fromLatin1(name));
        item->setCheckable(true);
        item->setChecked(option == current);
        // Its glyph stands where the check mark would: the chosen one also reads semi-bold.
        if (option == current) {
            QFont font = themeMenu->font();
            font.setWeight(QFont::DemiBold);
            item->setFont(font);
        }
        const AppThemeOption chosen = option;
        QObject::connect(item, &QAction::triggered, manager, [manager, chosen] { manager->setTheme(chosen); });
    }
}

// The language submenu, its title naming the current language.
void addLanguageMenu(QMenu* menu, LocaleService* locale)
{
    const auto tr2 = HomePageCatalog::tr2;
    const QString value = HomeProfileMenu::languageValue(*locale);
    const QString shown = value == QLatin1String("ar_ltr") ? tr2("AR (LTR)", "العربية (من اليسار لليمين)")
                          : value == QLatin1String("ar")   ? tr2("Arabic", "العربية")
                                                           : tr2("English", "الإنجليزية");
    QMenu* languageMenu = menu->addMenu(glyph(kLanguage), tr2("Language", "اللغة") + QStringLiteral("  ·  ") + shown);
    languageMenu->setObjectName(QStringLiteral("profileLanguageMenu"));
    languageMenu->setMinimumWidth(HomeProfileMenu::kSubmenuWidth);
    tintChosen(languageMenu);
    const std::array languages{std::tuple{"English", "الإنجليزية", "en", "en", false},
                               std::tuple{"Arabic (LTR)", "العربية (من اليسار لليمين)", "ar_ltr", "ar", true},
                               std::tuple{"Arabic (RTL)", "العربية", "ar", "ar", false}};
    for (const auto& [name, arabic, id, code, forceLtr] : languages) {
        QAction* item = languageMenu->addAction(tr2(name, arabic));
        item->setObjectName(QStringLiteral("language_") + QString::fromLatin1(id));
        item->setCheckable(true);
        item->setChecked(value == QLatin1String(id));
        if (item->isChecked()) {
            QFont font = languageMenu->font();
            font.setWeight(QFont::DemiBold);
            item->setFont(font);
        }
        const QString languageCode = QString::fromLatin1(code);
        const bool ltr = forceLtr;
        QObject::connect(item, &QAction::triggered, locale,
                         [locale, languageCode, ltr] { locale->setLocale(languageCode, ltr); });
    }
}

// All settings, the update check and the logout.
void addAccountActions(QMenu* menu, QWidget* window, const ProfileMenuActions& actions)
{
    menu->addSeparator();
    QAction* settings = menu->addAction(glyph(kSettings), HomePageCatalog::tr2("All Settings", "كل الإعدادات"));
    settings->setObjectName(QStringLiteral("profileAllSettings"));
    QObject::connect(settings, &QAction::triggered, menu, [run = actions.openSettings] {
        if (run) run();
    });
    QAction* update = menu->addAction(glyph(kSystemUpdate), HomePageCatalog::tr2("Check for Update", "التحقق من وجود تحديث"));
    update->setObjectName(QStringLiteral("profileCheckForUpdate"));
    QObject::connect(update, &QAction::triggered, menu, [run = actions.checkForUpdate] {
        if (run) run();
    });
    menu->addSeparator();
    QAction* logout = menu->addAction(glyph(kLogout), HomePageCatalog::tr2("Logout", "تسجيل الخروج"));
    logout->setObjectName(QStringLiteral("profileLogout"));
    QObject::connect(logout, &QAction::triggered, window,
                     [window, run = actions.logout, sync = actions.signOutSync, ask = actions.askForEdits] {
        // Once confirmed, a page's unsaved edits are asked for (the session
        // ending would drop them), then unsent rows go up before it ends.
        HomeProfileMenu::confirmLogout(window, [window, run, sync, ask] {
            // Asked for later, after the page's own question: the window may be gone by then.
            const auto signOut = [window = QPointer<QWidget>(window), run, sync] {
                if (!window) return;
                if (sync)
                    SignOutSyncDialog::run(window, *sync, run);
                else if (run)
                    run();
            };
            if (ask)
                ask(signOut);
            else
                signOut();
        });
    });
}

// Beside the sidebar view (mirrored right to left); under the header
// avatar, right edges aligned and kept 8 pixels inside the window.
// Placed by the width it is drawn at: its rows may make it wider than 220.
QPoint menuPosition(const QMenu* menu, const QWidget* anchor, bool fromHeader)
{
    const QWidget* window = anchor->window();
    const int width = std::max(kPanelWidth, menu->sizeHint().width());
    const bool rtl = anchor->layoutDirection() == Qt::RightToLeft;
    if (!fromHeader) return anchor->mapToGlobal(rtl ? QPoint(-width - 8, 0) : QPoint(anchor->width() + 8, 0));
    const QPoint corner = anchor->mapTo(window, QPoint(0, anchor->height() + 8));
    int left = rtl ? corner.x() : corner.x() + anchor->width() - width;
    left = std::clamp(left, 8, std::max(8, window->width() - width - 8));
    return window->mapToGlobal(QPoint(left, corner.y()));
}

}  // namespace

QMenu* HomeProfileMenu::open(QWidget* anchor, bool fromHeader, ProfileMenuActions actions)
{
    auto* menu = new QMenu(anchor);
    menu->setObjectName(QStringLiteral("profileMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(kPanelWidth);
    // Under the header avatar, at the window's end, the panel runs against the
    // window's direction: its chevrons and submenus face into the window.
    if (fromHeader)
        menu->setLayoutDirection(anchor->layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    const auto tr2 = HomePageCatalog::tr2;
    // A menu entry draws its text on one line: the head is a view of its own
    // (disabled, like a caption: a click on it does nothing).
    const QString caption = tr2("Profile", "الملف الشخصي");
    auto* header = new QWidgetAction(menu);
    header->setText(actions.username + QLatin1Char('\n') + caption);
    header->setObjectName(QStringLiteral("profileHeader"));
    header->setDefaultWidget(new ProfileHeader(actions.username, caption, kPanelWidth, menu));
    header->setEnabled(false);
    menu->addAction(header);
    menu->addSeparator();
    if (actions.theme) addThemeMenu(menu, actions.theme);
    if (actions.locale) addLanguageMenu(menu, actions.locale);
    addAccountActions(menu, anchor->window(), actions);
    menu->popup(menuPosition(menu, anchor, fromHeader));
    return menu;
}

namespace {

// The box sizes its line by the Latin font's height.
void keepGlyphsWhole(QMessageBox* box, const QString& text)
{
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() != text) continue;
        TextLook::keepGlyphsWhole(label);
    }
}

}  // namespace

void HomeProfileMenu::confirmLogout(QWidget* parent, std::function<void()> confirmed)
{
    const auto tr2 = HomePageCatalog::tr2;
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("logoutConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(tr2("Logout", "تسجيل الخروج"));
    const QString question = tr2("Are you sure you want to logout?", "هل أنت متأكد من تسجيل الخروج؟");
    box->setText(question);
    keepGlyphsWhole(box, question);
    // Staying signed in is the quiet choice; only Logout is filled. The
    // variant is set before the box polishes the button.
    auto* cancel = new QPushButton(tr2("Cancel", "إلغاء"));
    cancel->setObjectName(QStringLiteral("logoutCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    box->addButton(cancel, QMessageBox::RejectRole);
    QPushButton* yes = box->addButton(tr2("Logout", "تسجيل الخروج"), QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("logoutConfirm"));
    QObject::connect(box, &QMessageBox::buttonClicked, box, [yes, confirmed](QAbstractButton* clicked) {
        if (clicked == yes && confirmed) confirmed();
    });
    box->open();
}

}  // namespace orvo
