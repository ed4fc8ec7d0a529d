// The rail style's sidebar: a 56-pixel strip of page icons under the profile
// view. At 800 pixels of height or more the tall form lists the full page list
// (the Menu entry opens and closes it); lower, the compact form scrolls
// through every allowed page. The version text (and the update status) sits
// at the bottom. A tap goes to HomeController::tapRail. UI thread; owned by the home page.
#pragma once

#include "app/pages/nav_hover_bubble.h"

#include <QPointer>
#include "app/pages/home_navigation_column.h"

class QToolButton;
class QVBoxLayout;

namespace orvo {

class HomeController;
class UpdateCheckController;

class HomeNavigationRail : public HomeNavigationColumn {
    Q_OBJECT
public:
    static constexpr int kWidth = 56;
    static constexpr int kTallMinHeight = 800;
    static constexpr int kTallEntryHeight = 32;
    static constexpr int kGlyphSize = 24;
    // The Menu glyph's underline: this far below the glyph, this much wider on each side.
    static constexpr int kMenuLineGap = 12;
    static constexpr int kMenuLineOverhang = 8;
    // The hover label: after this rest on a tall entry's icon, this tall.
    static constexpr int kHoverDelayMs = 500;
    static constexpr int kHoverLabelHeight = NavHoverBubble::kHeight;
    // The compact list's fades at its top and bottom edges.
    static constexpr int kTopFade = 20;
    static constexpr int kBottomFade = 30;

    // `update` may be null (no update check): then no status button shows.
    HomeNavigationRail(HomeController* home, const QString& username, const QString& version,
                       UpdateCheckController* update,
                       QWidget* parent = nullptr);

    [[nodiscard]] bool isCompact() const { return compact_; }
    // The listed key marked as selected; empty when none is.
    [[nodiscard]] QString selectedKey() const { return selected_; }
    [[nodiscard]] QToolButton* entry(const QString& key) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void pulse();
    void addMenuUnderline(QVBoxLayout* column);
    void placeFades();

    bool compact_ = false;
    QString selected_;
    QStringList drawn_;  // what the entries were last drawn from
    QPointer<QToolButton> menuButton_;
    QWidget* fadeTop_ = nullptr;
    QWidget* fadeBottom_ = nullptr;
    // The entry last pressed (its object name): its hover label stays away,
    // also on the entry rebuilt under the pointer, until the pointer leaves it.
    QString pressedEntry_;
};

}  // namespace orvo
