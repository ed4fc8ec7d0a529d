/*
 * Builds the light, ocean blue and dark themes as complete ThemeData values and holds the one
 * applied copy that screens read. Each builder fills the colour scheme first, then the page, text
 * and component styles, and last the palette; the ocean builder depends on that order because its
 * text and components take colours from the scheme. setCurrent() overwrites the shared copy in
 * place, while current() and appColors() return references into it, so a reference taken earlier
 * shows the new theme afterwards. Two further functions turn an option into its stored name and
 * back.
 */
#include "app/theme/app_theme.h"

namespace orvo {

namespace {

// Reads the value as 0xAARRGGBB and keeps its alpha, which the QColor constructor taking a QRgb
// would drop. 0x0D000000 is thus black at alpha 13 of 255, about 5 %.
QColor rgbaColor(quint32 value)
{
    return QColor::fromRgba(value);
}

// These colours are set at run time during static initialisation, so a theme must not be built
// from another source file's static initialiser: they could still be unset there.
const QColor kWhite = rgbaColor(0xFFFFFFFF);
const QColor kBlack = rgbaColor(0xFF000000);
const QColor kTransparent = rgbaColor(0x00000000);

// The toolkit's default text theme, set in Inter: dark ink on a light theme,
// light ink on the dark one (dark ink there would not read on its surfaces).
TextThemeData baseTextTheme(Brightness brightness)
{
    const QColor ink = rgbaColor(brightness == Brightness::dark ? 0xFFE6E1E5 : 0xFF1D1B20);
    TextThemeData t;
    t.displayLarge = {57, 400, ink};
    t.displayMedium = {45, 400, ink};
    t.displaySmall = {36, 400, ink};
    t.headlineLarge = {32, 400, ink};
    t.headlineMedium = {28, 400, ink};
    t.headlineSmall = {24, 400, ink};
    t.titleLarge = {22, 400, ink};
    t.titleMedium = {16, 500, ink};
    t.titleSmall = {14, 500, ink};
    t.bodyLarge = {16, 400, ink};
    t.bodyMedium = {14, 400, ink};
    t.bodySmall = {12, 400, ink};
    t.labelLarge = {14, 500, ink};
    t.labelMedium = {12, 500, ink};
    t.labelSmall = {11, 500, ink};
    return t;
}

// Sets four of the fifteen base styles anew; the other eleven keep the base ink that `brightness`
// picks. A dark theme has to pass Brightness::dark, since the default would leave those eleven in
// dark ink.
TextThemeData textTheme(QColor headline, QColor title, QColor bodyLarge, QColor bodyMedium,
                        Brightness brightness = Brightness::light)
{
    TextThemeData t = baseTextTheme(brightness);
    t.headlineSmall = {20, 700, headline};
    t.titleMedium = {14, 600, title};
    t.bodyLarge = {16, 400, bodyLarge};
    t.bodyMedium = {14, 400, bodyMedium};
    return t;
}

// Colours go by position, not by name, so swapping two values in a call compiles and silently
// swaps their roles. The caller must pass all eleven, as c[10] is read whatever the list's length.
ColorSchemeData scheme(Brightness brightness, std::initializer_list<quint32> v)
{
    const quint32* c = v.begin();
    ColorSchemeData s;
    s.brightness = brightness;
    s.primary = rgbaColor(c[0]);
    s.onPrimary = rgbaColor(c[1]);
    s.secondary = rgbaColor(c[2]);
    s.onSecondary = rgbaColor(c[3]);
    s.tertiary = rgbaColor(c[4]);
    s.error = rgbaColor(c[5]);
    s.onError = rgbaColor(c[6]);
    s.surface = rgbaColor(c[7]);
    s.onSurface = rgbaColor(c[8]);
    s.background = rgbaColor(c[9]);
    s.onBackground = rgbaColor(c[10]);
    return s;
}

// A braced value replaces the whole component, member by member in the order theme_data.h declares
// them, and members left out take their defaults from there. The card below gets its colour and
// shadow and keeps elevation 2, margin 8 and radius 16.
void lightComponents(ComponentStyles& c)
{
    c.appBar.background = kBlack;
    c.appBar.foreground = kWhite;
    c.card = {kWhite, rgbaColor(0x0D000000)};
    c.input.fill = kWhite;
    c.input.border = rgbaColor(0xFFE0E0E0);
    c.input.focusedBorder = kBlack;
    c.input.errorBorder = rgbaColor(0xFFD32F2F);
    c.input.disabledBorder = rgbaColor(0xFFEEEEEE);
    c.input.label = rgbaColor(0xFF757575);
    c.input.hint = rgbaColor(0xFF9E9E9E);
    c.input.errorText = rgbaColor(0xFFD32F2F);
    c.raisedButton = {kBlack, kWhite, rgbaColor(0x0D000000), 2};
    c.textButton.foreground = kBlack;
    c.outlinedButton.foreground = kBlack;
    c.outlinedButton.side = rgbaColor(0xFFE0E0E0);
    c.iconButton = {rgbaColor(0xFF212121), rgbaColor(0x0D000000)};
    c.dialog = {kWhite, rgbaColor(0x0D000000), kBlack, rgbaColor(0xFF757575), 8};
    c.bottomSheet = {kWhite, 8};
    c.snackBar = {kBlack, kWhite};
    c.divider.color = rgbaColor(0xFFEEEEEE);
    // The last two colours are `label` and `secondLabel`: the style sheet writes the first on
    // `background` and the second on `selected`, here black on near-white and white on blue.
    c.chip = {rgbaColor(0xFFFAFAFA), rgbaColor(0xFFF5F5F5), rgbaColor(0xFF1976D2), rgbaColor(0x1A2196F3),
              rgbaColor(0xFF757575), kBlack, kWhite, Brightness::light};
    c.switchStyle = {rgbaColor(0xFF4CAF50), rgbaColor(0xFFBDBDBD), rgbaColor(0x1A4CAF50), rgbaColor(0xFFEEEEEE)};
    c.checkBox = {kBlack, kTransparent, kWhite};
    c.radio = {kBlack, rgbaColor(0xFFBDBDBD)};
    c.progress = {rgbaColor(0xFF2196F3), rgbaColor(0xFFEEEEEE)};
    c.dataTable = {rgbaColor(0xFFFAFAFA), kWhite, kBlack, rgbaColor(0xFF757575)};
    c.tabBar = {kBlack, rgbaColor(0xFF9E9E9E)};
    // 255 * 0.9 is 229.5, which qRound takes to alpha 230.
    c.tooltip = {QColor(0, 0, 0, qRound(255 * 0.9)), kWhite};
}

// The ocean blue a shade deeper than its swatch, so white text on it and
// its text on white (antialiased, thinner than the colour) read at 4.5:1.
constexpr quint32 kOceanBlue = 0xFF026BAA;

// Takes many of its colours from `s`, so the scheme must be filled before this is called; an
// unfilled one would hand on invalid colours.
void oceanComponents(ComponentStyles& c, const ColorSchemeData& s)
{
    c.appBar.background = s.primary;
    c.appBar.foreground = kWhite;
    c.card = {s.surface, rgbaColor(0x0D004D40)};
    c.input.fill = kWhite;
    c.input.border = rgbaColor(0xFFB0BEC5);
    c.input.focusedBorder = s.primary;
    c.input.errorBorder = rgbaColor(0xFFE53935);
    c.input.disabledBorder = rgbaColor(0xFFCFD8DC);
    c.input.label = rgbaColor(0xFF546E7A);
    c.input.hint = rgbaColor(0xFF78909C);
    c.input.errorText = rgbaColor(0xFFE53935);
    c.raisedButton = {s.primary, kWhite, rgbaColor(0x0D004D40), 2};
    c.textButton.foreground = s.primary;
    c.outlinedButton.foreground = s.primary;
    c.outlinedButton.side = rgbaColor(0xFFB0BEC5);
    c.iconButton = {s.secondary, rgbaColor(0x0D004D40)};
    c.dialog = {s.surface, rgbaColor(0x0D004D40), s.primary, s.secondary, 8};
    c.bottomSheet = {s.surface, 8};
    c.snackBar = {s.primary, kWhite};
    c.divider.color = rgbaColor(0xFFCFD8DC);
    c.chip = {rgbaColor(0xFFECEFF1), rgbaColor(0xFFF5F7F9), AppTheme::oceanAccentColor, rgbaColor(0x1A03A9F4),
              s.tertiary, s.primary, kWhite, Brightness::light};
    c.switchStyle = {rgbaColor(0xFF26A69A), rgbaColor(0xFF90A4AE), rgbaColor(0x1A26A69A), rgbaColor(0xFFCFD8DC)};
    c.checkBox = {s.primary, kTransparent, kWhite};
    c.radio = {s.primary, rgbaColor(0xFF90A4AE)};
    c.progress = {AppTheme::oceanAccentColor, rgbaColor(0xFFCFD8DC)};
    c.dataTable = {rgbaColor(0xFFECEFF1), s.surface, s.primary, s.secondary};
    c.tabBar = {s.primary, rgbaColor(0xFF78909C)};
    // A copy takes the alpha, so the scheme's primary stays opaque for the app bar, buttons and
    // borders that share it.
    QColor tip = s.primary;
    tip.setAlpha(qRound(255 * 0.9));
    c.tooltip = {tip, kWhite};
}

void darkComponents(ComponentStyles& c)
{
    c.appBar.background = rgbaColor(0xFF1E1E1E);
    c.appBar.foreground = kWhite;
    // The third value is the elevation, raised from the default 2 to 4. The raised button (3),
    // dialog (12) and bottom sheet (12) below also sit higher than in the light themes.
    c.card = {rgbaColor(0xFF2D2D2D), rgbaColor(0x73000000), 4};
    c.input.fill = rgbaColor(0xFF2D2D2D);
    c.input.border = rgbaColor(0xFF4D4D4D);
    c.input.focusedBorder = rgbaColor(0xFFBDBDBD);
    c.input.errorBorder = rgbaColor(0xFFEF5350);
    c.input.disabledBorder = rgbaColor(0xFF3D3D3D);
    c.input.label = rgbaColor(0xFFB0B0B0);
    c.input.hint = rgbaColor(0xFF808080);
    c.input.errorText = rgbaColor(0xFFEF5350);
    c.raisedButton = {rgbaColor(0xFFBDBDBD), kBlack, rgbaColor(0x8A000000), 3};
    c.textButton.foreground = rgbaColor(0xFFBDBDBD);
    c.outlinedButton.foreground = rgbaColor(0xFFBDBDBD);
    c.outlinedButton.side = rgbaColor(0xFF4D4D4D);
    c.iconButton = {kWhite, rgbaColor(0x1AFFFFFF)};
    c.dialog = {rgbaColor(0xFF2D2D2D), rgbaColor(0xDD000000), kWhite, rgbaColor(0xFFB0B0B0), 12};
    c.bottomSheet = {rgbaColor(0xFF2D2D2D), 12};
    c.snackBar = {rgbaColor(0xFF3D3D3D), kWhite};
    c.divider.color = rgbaColor(0xFF3D3D3D);
    c.chip = {rgbaColor(0xFF1E1E1E), rgbaColor(0xFF2D2D2D), rgbaColor(0xFF64B5F6), rgbaColor(0x1A2196F3),
              rgbaColor(0xFFB0B0B0), kWhite, kBlack, Brightness::dark};
    c.switchStyle = {rgbaColor(0xFF66BB6A), rgbaColor(0xFF606060), rgbaColor(0x1A4CAF50), rgbaColor(0xFF3D3D3D)};
    c.checkBox = {rgbaColor(0xFFBDBDBD), kTransparent, kBlack};
    c.radio = {rgbaColor(0xFFBDBDBD), rgbaColor(0xFF606060)};
    c.progress = {rgbaColor(0xFF64B5F6), rgbaColor(0xFF3D3D3D)};
    c.dataTable = {rgbaColor(0xFF1E1E1E), rgbaColor(0xFF2D2D2D), kWhite, rgbaColor(0xFFB0B0B0)};
    c.tabBar = {rgbaColor(0xFFBDBDBD), rgbaColor(0xFF808080)};
    c.tooltip = {rgbaColor(0xFF4D4D4D), kWhite};
}

// The single applied theme behind current() and setCurrent(). It is built on the first call rather
// than at program start, and reads as ocean blue until setCurrent() replaces it.
ThemeData& currentTheme()
{
    static ThemeData theme = AppTheme::oceanBlueTheme();
    return theme;
}

}  // namespace

const QColor AppTheme::oceanPrimaryColor = rgbaColor(kOceanBlue);
// The ocean blue scheme spells out this value and the tertiary one as literals of its own, so a
// change here has to be made in oceanBlueTheme() too.
const QColor AppTheme::oceanSecondaryColor = rgbaColor(0xFF455A64);
const QColor AppTheme::oceanTertiaryColor = rgbaColor(0xFF546E7A);
const QColor AppTheme::oceanAccentColor = rgbaColor(0xFF03A9F4);
const QColor AppTheme::oceanBackgroundColor = rgbaColor(0xFFF5F7F9);
const QColor AppTheme::oceanSurfaceColor = rgbaColor(0xFFFFFFFF);
// 0xDD is 221 of 255, or about 0.87.
const QColor AppTheme::primaryColor87 = rgbaColor(0xDD000000);

ThemeData AppTheme::lightTheme()
{
    ThemeData t;
    t.option = AppThemeOption::light;
    t.scheme = scheme(Brightness::light, {0xFF000000, 0xFFFFFFFF, 0xFF424242, 0xFFFFFFFF, 0xFF757575, 0xFFD32F2F,
                                          0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000});
    // The page is a light grey while the scheme's background is white. ThemeData::palette() takes
    // the window colour from this one.
    t.pageBackground = rgbaColor(0xFFF5F5F5);
    t.cardColor = kWhite;
    t.text = textTheme(kBlack, kBlack, rgbaColor(0xFF424242), rgbaColor(0xFF757575));
    lightComponents(t.components);
    t.colors = AppColors::light();
    return t;
}

ThemeData AppTheme::oceanBlueTheme()
{
    ThemeData t;
    t.option = AppThemeOption::lightOceanBlue;
    // The blue stands in the list twice, as primary and as on-surface. The style sheet's menus
    // compare those two and, finding them equal, write their entries in on-background, which is
    // black here.
    const quint32 blue = kOceanBlue;
    t.scheme = scheme(Brightness::light, {blue, 0xFFFFFFFF, 0xFF455A64, 0xFFFFFFFF, 0xFF546E7A, 0xFFE53935,
                                          0xFFFFFFFF, 0xFFFFFFFF, blue, 0xFFFFFFFF, 0xFF000000});
    t.pageBackground = oceanBackgroundColor;
    t.cardColor = kWhite;
    t.text = textTheme(t.scheme.primary, t.scheme.primary, t.scheme.secondary, t.scheme.tertiary);
    // Needs t.scheme as filled above.
    oceanComponents(t.components, t.scheme);
    t.colors = AppColors::oceanBlue();
    return t;
}

ThemeData AppTheme::darkTheme()
{
    ThemeData t;
    t.option = AppThemeOption::dark;
    // Primary is a light grey here, so on-primary is black: highlighted text is dark on light, the
    // reverse of the other two themes.
    t.scheme = scheme(Brightness::dark, {0xFFBDBDBD, 0xFF000000, 0xFF9E9E9E, 0xFF000000, 0xFF757575, 0xFFEF5350,
                                         0xFF000000, 0xFF1E1E1E, 0xFFFFFFFF, 0xFF121212, 0xFFFFFFFF});
    t.pageBackground = rgbaColor(0xFF121212);
    t.cardColor = rgbaColor(0xFF2D2D2D);
    // The brightness is passed to the scheme and again here; the scheme's decides isDark(), this
    // one only the base ink.
    t.text = textTheme(kWhite, kWhite, rgbaColor(0xFFB0B0B0), rgbaColor(0xFF808080), Brightness::dark);
    darkComponents(t.components);
    t.colors = AppColors::dark();
    return t;
}

ThemeData AppTheme::forOption(AppThemeOption option)
{
    switch (option) {
    case AppThemeOption::light: return lightTheme();
    case AppThemeOption::lightOceanBlue: return oceanBlueTheme();
    case AppThemeOption::dark: return darkTheme();
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. With no
    // default label in the switch, compilers can warn when a new option lacks its case.
    return oceanBlueTheme();
}

const ThemeData& AppTheme::current()
{
    return currentTheme();
}

// Copies the theme into the shared object and does nothing else: it sends no signal and applies no
// palette or style sheet.
void AppTheme::setCurrent(const ThemeData& theme)
{
    currentTheme() = theme;
}

// ThemeManager writes these names to the preferences, so a renamed one would no longer match what
// users have stored, and their choice would fall back to ocean blue.
QString appThemeOptionName(AppThemeOption option)
{
    switch (option) {
    case AppThemeOption::light: return QStringLiteral("light");
    case AppThemeOption::lightOceanBlue: return QStringLiteral("lightOceanBlue");
    case AppThemeOption::dark: return QStringLiteral("dark");
    }
    return QStringLiteral("lightOceanBlue");
}

std::optional<AppThemeOption> appThemeOptionFromName(const QString& name)
{
    // Compares against the names written above, so both directions stay in step. A new option must
    // join this list, or its stored name would not be recognised at the next start.
    for (AppThemeOption option : {AppThemeOption::light, AppThemeOption::lightOceanBlue, AppThemeOption::dark})
        if (appThemeOptionName(option) == name) return option;
    return std::nullopt;
}

const AppColors& appColors()
{
    return AppTheme::current().colors;
}

}  // namespace orvo
