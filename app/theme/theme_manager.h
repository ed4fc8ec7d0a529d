// Holds the chosen theme option, stores it under "app_theme_unified" and
// keeps the host's title bar in step. One per root view, UI thread; the root
// view listens to changed() and applies the theme.
#pragma once

#include "app/theme/theme_data.h"

#include <QObject>

namespace orvo {

enum class ThemeMode { light, dark };

class ThemeManager : public QObject {
    Q_OBJECT
public:
    static constexpr char kPreferenceKey[] = "app_theme_unified";

    explicit ThemeManager(AppThemeOption startOption = AppThemeOption::lightOceanBlue, QObject* parent = nullptr);

    // Loads the stored choice once at start (an unknown name gives ocean blue),
    // notifies, and tells the host's title bar.
    void initialize();
    // Nothing for the current option; otherwise switch and notify at once,
    // store (a failed write throws PreferenceStoreError), then tell the host.
    void setTheme(AppThemeOption option);

    [[nodiscard]] AppThemeOption currentTheme() const { return currentTheme_; }
    // Light brightness: the current option's theme; dark: always the dark theme.
    [[nodiscard]] ThemeData getThemeData(Brightness brightness) const;
    [[nodiscard]] ThemeMode toolkitThemeMode() const;
    // What the root view shows: the theme of the current mode.
    [[nodiscard]] ThemeData activeTheme() const;

signals:
    void changed();

private:
    void updateWindowsTitleBar();

    AppThemeOption currentTheme_;
};

}  // namespace orvo
