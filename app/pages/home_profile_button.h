// The signed-in user's corner: a round avatar with the initial and, in the
// sidebar's wide form, the name beside it (narrow: the name under it). The
// header variant is the 32-pixel avatar alone. A click asks for the profile
// menu. UI thread; owned by the rail, the drawer or the header bar.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

namespace orvo {

class HomeProfileButton : public QWidget {
    Q_OBJECT
public:
    enum class Look { sidebar, header };

    HomeProfileButton(const QString& username, Look look, QWidget* parent = nullptr);
    ~HomeProfileButton() override;

    // "U" for an empty name, else its first character in capitals.
    [[nodiscard]] static QString initialOf(const QString& username);
    [[nodiscard]] const QString& username() const { return username_; }

    [[nodiscard]] QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The narrow sidebar form names the user in the navigation's dark bubble
    // beside it after a 500 ms rest; the wide form shows the name itself.
    [[nodiscard]] bool narrowSidebar() const;
    void showNameBubble();
    void hideNameBubble();

    QString username_;
    Look look_;
    bool hovered_ = false;
    QTimer* hoverTimer_ = nullptr;
    QPointer<QLabel> bubble_;
};

}  // namespace orvo
