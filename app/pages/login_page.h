// The sign-in screen: the product's vision section beside (or above) the
// sign-in card with the reachability banner, the user name and password
// fields and the Sign In button, and the version in the bottom-right corner.
// This is the page's frame: the button reports signInRequested() and nothing
// signs in yet. UI thread; owned by the navigator or the root view.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QBoxLayout;
class QTimer;

namespace orvo {

class LoginPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideLayoutWidth = 900;
    static constexpr int kCardWidth = 380;

    explicit LoginPage(QWidget* parent = nullptr);

    [[nodiscard]] bool isWideLayout() const { return wide_; }
    [[nodiscard]] bool isOffline() const { return offline_; }
    [[nodiscard]] QString versionText() const;

signals:
    void signInRequested(const QString& username, const QString& password);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildVisionSection();
    QWidget* buildLoginCard();
    QWidget* buildBanner();
    QLineEdit* buildField(char16_t icon);
    void retranslate();
    void updateLayoutForWidth(int width);
    void checkConnectivity();
    void showBanner();
    void placeVersionLabel();

    QBoxLayout* halves_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* heading_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerIcon_ = nullptr;
    QLabel* bannerText_ = nullptr;
    QLabel* usernameLabel_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    QLineEdit* username_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* signIn_ = nullptr;
    QLabel* version_ = nullptr;
    bool wide_ = true;
    bool offline_ = false;
    bool passwordHidden_ = true;
    bool shownLogged_ = false;
};

}  // namespace orvo
