// The sign-in card's error box: an error icon and the message on the
// palette's error tones, in a rounded frame. Hidden while there is no
// message. UI thread; owned by the login card.
#pragma once

#include <QWidget>

class QLabel;

namespace orvo {

// The row the sign-in card's notices share: a 20-pixel icon at the top and
// the wrapped message (named `textName`) beside it, laid out in `box`.
struct LoginNoticeRow {
    QLabel* icon;
    QLabel* text;

    [[nodiscard]] static LoginNoticeRow build(QWidget* box, const QString& textName);
};

class LoginErrorBox : public QWidget {
    Q_OBJECT
public:
    explicit LoginErrorBox(QWidget* parent = nullptr);

    // An empty message hides the box.
    void setMessage(const QString& message);
    [[nodiscard]] QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
};

}  // namespace orvo
