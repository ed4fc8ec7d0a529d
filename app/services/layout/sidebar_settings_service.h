// The main window's navigation style (rail, drawer or grid) and the rail's
// display mode (compact or expanded), kept in preferences under
// "sidebar_style" and "sidebar_display_mode". One per root view, UI thread.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace orvo {

enum class SidebarStyle { rail, drawer, grid };
enum class SidebarDisplayMode { compact, expanded };

[[nodiscard]] QString sidebarStyleName(SidebarStyle style);
[[nodiscard]] std::optional<SidebarStyle> sidebarStyleFromName(const QString& name);
[[nodiscard]] QString sidebarDisplayModeName(SidebarDisplayMode mode);
[[nodiscard]] std::optional<SidebarDisplayMode> sidebarDisplayModeFromName(const QString& name);

class SidebarSettingsService : public QObject {
    Q_OBJECT
public:
    static constexpr char kStyleKey[] = "sidebar_style";
    static constexpr char kDisplayModeKey[] = "sidebar_display_mode";

    explicit SidebarSettingsService(SidebarStyle style = SidebarStyle::drawer,
                                    SidebarDisplayMode displayMode = SidebarDisplayMode::compact,
                                    QObject* parent = nullptr);

    // Loads both preferences (unknown names give drawer and compact) and
    // notifies once.
    void initialize();
    // Nothing for the current value; otherwise set, notify at once, then
    // store (a failed write throws PreferenceStoreError).
    void setStyle(SidebarStyle style);
    void setDisplayMode(SidebarDisplayMode mode);

    [[nodiscard]] SidebarStyle style() const { return style_; }
    [[nodiscard]] SidebarDisplayMode displayMode() const { return displayMode_; }

signals:
    void changed();

private:
    SidebarStyle style_;
    SidebarDisplayMode displayMode_;
};

}  // namespace orvo
