// One section of a settings page: a header strip with an icon and the
// section's title above the section's content. The title is also the
// section's id: when the hub's notifier names it, the card scrolls into view,
// brightens its strip and sweeps a band across its content (SectionFlash).
// With a divider the card takes the height it needs; without one its content
// fills the height it is given (the cells of a SettingsRow). UI thread.
#pragma once

#include <QColor>
#include <QFrame>

#include <optional>

namespace orvo {

class SectionFlash;
class SettingsHighlightNotifier;

class HighlightableSettingsCard : public QFrame {
    Q_OBJECT
public:
    struct Options {
        QString title;
        char16_t icon = 0;
        SettingsHighlightNotifier* highlightNotifier = nullptr;
        std::optional<QColor> accentColor;
        bool showDivider = true;
    };

    // Takes `content` as the section's body.
    HighlightableSettingsCard(Options options, QWidget* content, QWidget* parent = nullptr);

    [[nodiscard]] const QString& title() const { return options_.title; }
    [[nodiscard]] QColor accent() const;
    [[nodiscard]] SectionFlash* flash() const { return flash_; }
    [[nodiscard]] QWidget* header() const { return header_; }
    [[nodiscard]] QWidget* content() const { return content_; }
    [[nodiscard]] QWidget* contentArea() const { return contentArea_; }

    // Header strip opacities of the present moment.
    [[nodiscard]] double stripBackgroundOpacity() const;
    [[nodiscard]] double stripBorderOpacity() const;

    static constexpr int kHeaderHeight = 48;
    static constexpr int kBorderWidth = 4;

private:
    Options options_;
    SectionFlash* flash_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* contentArea_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* band_ = nullptr;
};

}  // namespace orvo
