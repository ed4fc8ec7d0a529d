// The main window's content area: the 40-pixel header bar (grid menu button
// and page indicator in the grid style, the title, the split buttons, the
// header avatar in the grid style) above one page or, in split mode, two
// panes with a divider. Follows HomeController and SplitViewService; the
// first pane is the single page too, so starting split mode keeps the page
// that was on show. UI thread; owned by the home page.
#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class HomeController;
class HomePagePane;
class SplitViewWidget;

class HomeContentArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 40;
    // The header's width between its title and its buttons, shared by the
    // assistant's search (centred in it) and the sync's rows line.
    static constexpr const char* kHeaderRoomName = "syncRowsRoom";

    explicit HomeContentArea(HomeController* home, QWidget* parent = nullptr);

    // The grid style's menu button (leading) and profile avatar (trailing);
    // shown only while `gridStyle` is set.
    void setGridWidgets(QWidget* leading, QWidget* trailing);
    void setGridStyle(bool gridStyle);

    [[nodiscard]] QWidget* headerBar() const { return header_; }
    [[nodiscard]] HomePagePane* firstPane() const { return first_; }
    [[nodiscard]] HomePagePane* secondPane() const { return second_; }
    [[nodiscard]] SplitViewWidget* splitView() const { return split_; }
    [[nodiscard]] QString titleText() const;

signals:
    void splitSetupRequested();
    // The panes were moved into or out of a split: widgets moved or made
    // anew join the Tab chain at its end, so the frame puts its own first again.
    void panesRearranged();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    // The header's colours and icons from the current theme.
    void restyleHeader();
    void refresh();
    // The sync's rows line over the widest part of its room nothing else covers.
    void placeRows();
    void enterSplit();
    void leaveSplit();

    HomeController* home_;
    QWidget* header_ = nullptr;
    QHBoxLayout* headerLayout_ = nullptr;
    QWidget* indicator_ = nullptr;
    QLabel* indicatorIcon_ = nullptr;
    QWidget* separator_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* rowsRoom_ = nullptr;
    QWidget* rows_ = nullptr;
    QToolButton* splitButton_ = nullptr;
    QToolButton* directionButton_ = nullptr;
    QToolButton* swapButton_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    QPointer<QWidget> gridLeading_;
    QPointer<QWidget> gridTrailing_;
    bool gridStyle_ = false;
    QVBoxLayout* bodyLayout_ = nullptr;
    HomePagePane* first_ = nullptr;
    HomePagePane* second_ = nullptr;
    SplitViewWidget* split_ = nullptr;
};

}  // namespace orvo
