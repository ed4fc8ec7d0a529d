// The sign-in card's error box: an error icon and the message on the
// palette's error tones, in a rounded frame. Hidden while there is no
// message. UI thread; owned by the login card.
#pragma once

#include <QWidget>

class QLabel;

namespace orvo {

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
