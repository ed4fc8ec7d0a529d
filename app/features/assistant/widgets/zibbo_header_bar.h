// The two pointer ways into the assistant overlay: a search-field look-alike
// for the main window's top bar and a round search button floating over the
// page. Each click opens a new overlay on the control's window. UI thread.
#pragma once

#include <QAbstractButton>

#include <functional>

namespace orvo {

class ZibboHeaderBar : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZibboHeaderBar(int maxWidth = 320, QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maxWidth_;
};

class ZibboFab : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZibboFab(int size = 48, QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
};

// Keeps the header bar centred in `header` and the button 16 px from the
// bottom-right corner of `page`, showing the bar when the window is wider
// than 600 px and the button when it is not and split view is off. Both
// open `open` (ZibboOverlay::show by default) on their window.
class ZibboPlaces : public QObject {
    Q_OBJECT
public:
    ZibboPlaces(QWidget* window, QWidget* header, QWidget* page, std::function<bool()> splitOn,
                std::function<void(QWidget*)> open = {});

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
    std::function<bool()> splitOn_;
    ZibboHeaderBar* bar_;
    ZibboFab* fab_;
};

}  // namespace orvo
