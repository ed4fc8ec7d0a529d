// The grid style's navigation: a 40-pixel menu button at the start of the
// header bar that opens, below the header, a panel of the allowed pages in
// fixed groups over a dimmed backdrop. A click on an item closes the panel
// and chooses the page through HomeController::navigate; a click on the
// backdrop closes it without a choice. UI thread; the header bar owns the
// button, the window holds the open panel.
#pragma once

#include <QPointer>
#include <QToolButton>

class QScrollArea;

namespace orvo {

class HomeController;

class HomeGridMenuPanel : public QWidget {
    Q_OBJECT
public:
    HomeGridMenuPanel(HomeController* home, QWidget* window, QWidget* headerBar);

    [[nodiscard]] QStringList listedKeys() const { return listed_; }
    [[nodiscard]] QStringList captions() const { return captions_; }
    [[nodiscard]] QAbstractButton* item(const QString& key) const;
    [[nodiscard]] QWidget* panel() const { return panel_; }
    void dismiss();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void build();

    HomeController* home_;
    QPointer<QWidget> headerBar_;
    QWidget* panel_;
    QScrollArea* scroll_ = nullptr;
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

private:
    HomeController* home_;
    QPointer<QWidget> headerBar_;
    QPointer<HomeGridMenuPanel> panel_;
};

}  // namespace orvo
