// Places the assistant's two pointer ways in on a main window. UI thread,
// owned by the window.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace orvo {

class ZibboFab;
class ZibboHeaderBar;

// Keeps the header bar centred in the width the header leaves it (`room`, a
// child of `header` between its title and its buttons; the whole header when
// none) and the button 16 px from the bottom-right corner of `page`, showing
// the bar when the window is wider than 600 px and the button when it is not
// and split view is off. Both open `open` (the assistant's overlay) on their
// window.
class ZibboPlaces : public QObject {
    Q_OBJECT
public:
    ZibboPlaces(QWidget* window, QWidget* header, QWidget* page, std::function<bool()> splitOn,
                std::function<void(QWidget*)> open, QWidget* room = nullptr);

    [[nodiscard]] static bool showsHeaderBar(int windowWidth) { return windowWidth > 600; }
    [[nodiscard]] static bool showsFab(int windowWidth, bool splitOn) { return windowWidth <= 600 && !splitOn; }
    [[nodiscard]] ZibboHeaderBar* headerBar() const { return bar_; }
    [[nodiscard]] ZibboFab* fab() const { return fab_; }
    // Places and shows or hides both; also run on every resize of the three.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QWidget* header_;
    QWidget* page_;
    QWidget* room_;
    std::function<bool()> splitOn_;
    ZibboHeaderBar* bar_;
    ZibboFab* fab_;
};

}  // namespace orvo
