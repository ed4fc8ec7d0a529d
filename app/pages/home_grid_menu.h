// The grid style's navigation: a 40-pixel menu button at the start of the
// header bar that opens, below the header, a panel of the allowed pages in
// fixed groups over a dimmed backdrop. The layer fades in over 200 ms while
// the panel slides down into place, and plays the same backwards on closing;
// arrows above and below the list say there is more to scroll to. A click on
// an item closes the panel and chooses the page through
// HomeController::navigate; a click on the backdrop closes it without a
// choice. UI thread; the header bar owns the button, the window holds the
// open panel.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QToolButton>

class QLabel;
class QPushButton;
class QScrollArea;
class QVariantAnimation;

namespace orvo {

class HomeController;
struct PageGroup;

class HomeGridMenuPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 200;

    HomeGridMenuPanel(HomeController* home, QWidget* window, QWidget* headerBar);

    [[nodiscard]] QStringList listedKeys() const { return listed_; }
    [[nodiscard]] QStringList captions() const { return captions_; }
    [[nodiscard]] QAbstractButton* item(const QString& key) const;
    [[nodiscard]] QWidget* panel() const { return panel_; }
    [[nodiscard]] QScrollArea* list() const { return scroll_; }
    // Whether the list scrolls further up / down; both false when it fits.
    [[nodiscard]] bool moreAbove() const { return moreAbove_; }
    [[nodiscard]] bool moreBelow() const { return moreBelow_; }
    // 0 hidden, 1 in place; between while it opens or closes.
    [[nodiscard]] double shown() const { return shown_; }
    [[nodiscard]] bool isClosing() const { return closing_; }
    // Closes with the reverse transition, or at once (the button going).
    void dismiss(bool animated = true);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void build();
    [[nodiscard]] QWidget* groupHeader(const PageGroup& group, QWidget* parent) const;
    [[nodiscard]] QPushButton* pageRow(const QString& key, QWidget* parent);
    void updateScrollIndicators();
    void applyTransition(double progress);
    [[nodiscard]] QPixmap takeSnapshot();

    HomeController* home_;
    QPointer<QWidget> headerBar_;
    QWidget* panel_;
    QScrollArea* scroll_ = nullptr;
    QLabel* upArrow_ = nullptr;
    QLabel* downArrow_ = nullptr;
    bool moreAbove_ = false;
    bool moreBelow_ = false;
    bool fits_ = true;
    QPixmap snapshot_;
    QVariantAnimation* transition_ = nullptr;
    double shown_ = 0.0;
    bool closing_ = false;
    int restTop_ = 0;
    QStringList listed_;
    QStringList captions_;
};

class HomeGridMenuButton : public QToolButton {
    Q_OBJECT
public:
    HomeGridMenuButton(HomeController* home, QWidget* headerBar, QWidget* parent = nullptr);
    // The open panel belongs to the window: it goes with the button (a
    // sign-out while it is open), not with the window.
    ~HomeGridMenuButton() override;

    void openMenu();
    [[nodiscard]] HomeGridMenuPanel* openPanel() const { return panel_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    HomeController* home_;
    QPointer<QWidget> headerBar_;
    QPointer<HomeGridMenuPanel> panel_;
};

}  // namespace orvo
