// The drawer style's sidebar (the style when none was chosen): the allowed
// pages under group captions, collapsed to 56 pixels (icons, label on hover)
// or expanded to 220 (icons, labels, captions), toggled by the button at its
// top with a 200 ms width animation. Forms switch at 100 pixels of width,
// so they change while the animation passes it. Version and update status
// at the bottom. A tap goes to HomeController::navigate. UI thread; owned by the home page.
#pragma once

#include "app/pages/home_navigation_column.h"

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QVariantAnimation;

namespace orvo {

class HomeController;
class UpdateCheckController;

class HomeDrawerNavigation : public HomeNavigationColumn {
    Q_OBJECT
public:
    static constexpr int kCollapsedWidth = 56;
    static constexpr int kExpandedWidth = 220;
    static constexpr int kWideFormAbove = 100;
    static constexpr int kAnimationMs = 200;

    // `update` may be null (no update check): then no status button shows.
    HomeDrawerNavigation(HomeController* home, const QString& username, const QString& version,
                         UpdateCheckController* update,
                         QWidget* parent = nullptr);

    [[nodiscard]] bool isWideForm() const { return wide_; }
    // Captions shown (wide form), top to bottom.
    [[nodiscard]] QStringList captions() const { return captions_; }
    [[nodiscard]] QAbstractButton* entry(const QString& key) const;
    [[nodiscard]] QAbstractButton* toggleButton() const { return toggle_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void rebuildEntries();
    // The version line and the update status under the entries.
    void refreshFoot();
    void restyleToggle();
    void animateWidth();

    QAbstractButton* toggle_;
    QLabel* toggleText_ = nullptr;
    QLabel* toggleIcon_ = nullptr;
    QBoxLayout* bottomRow_ = nullptr;
    QWidget* updateButton_ = nullptr;
    QVariantAnimation* widthAnimation_;
    bool wide_ = false;
    bool expanded_ = false;
    QStringList captions_;
    QStringList drawn_;  // what the entries were last drawn from
};

}  // namespace orvo
