// The sign-in screen: the product's vision section beside (or above) the
// sign-in card with the reachability banner, the user name and password
// fields and the Sign In button, and the version in the bottom-right corner.
// Sign In validates both fields and signs in through the root view's
// AuthProvider (on a worker), showing the progress line, the error box and
// the failure dialog. UI thread; owned by the navigator or the root view.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QFrame;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QBoxLayout;
class QTimer;

namespace orvo {

class AuthProvider;
class BusySpinner;
class LoginErrorBox;

class LoginPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideLayoutWidth = 900;
    static constexpr int kCardWidth = 380;

    explicit LoginPage(QWidget* parent = nullptr);

    [[nodiscard]] bool isWideLayout() const { return wide_; }
    [[nodiscard]] bool isOffline() const { return offline_; }
    // The reachability banner's text (tests).
    [[nodiscard]] QString bannerText() const;
    [[nodiscard]] QString versionText() const;

    // The holder to sign in with; without one the page finds the root view's.
    void setAuthProvider(AuthProvider* auth);
    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] bool isMigrating() const { return migrating_; }
    [[nodiscard]] const QString& statusMessage() const { return statusMessage_; }
    [[nodiscard]] const std::optional<QString>& errorMessage() const { return errorMessage_; }

signals:
    void signInRequested(const QString& username, const QString& password);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildVisionSection();
    QWidget* buildLoginCard();
    QWidget* buildBanner(QWidget* parent);
    QLineEdit* buildField(char16_t icon, QWidget* parent);
    void retranslate();
    // The eye is named by what a press does: show or hide the password.
    void nameEye();
    void updateLayoutForWidth(int width);
    void checkConnectivity();
    void showBanner();
    void placeVersionLabel();
    void alignVisionTexts();
    void handleLogin();
    void finishLogin();
    void setLoading(bool loading);
    void setStatus(const QString& message);
    void setError(const std::optional<QString>& message);
    void showStartupNotice();
    void onStatusReport(const std::optional<QString>& status);
    void handOverWhenSignedIn();
    [[nodiscard]] bool validateForm();
    [[nodiscard]] AuthProvider* authProvider();
    [[nodiscard]] QLabel* buildFieldError(QWidget* card);
    void buildProgressLine(QWidget* card);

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
    QLabel* tagline_ = nullptr;
    QLabel* modules_ = nullptr;
    QLabel* usernameError_ = nullptr;
    QLabel* passwordError_ = nullptr;
    LoginErrorBox* errorBox_ = nullptr;
    BusySpinner* buttonSpinner_ = nullptr;
    QWidget* progressLine_ = nullptr;
    QLabel* progressIcon_ = nullptr;
    BusySpinner* progressSpinner_ = nullptr;
    QLabel* progressText_ = nullptr;
    QPointer<AuthProvider> auth_;
    QString statusMessage_;
    std::optional<QString> errorMessage_;
    bool loading_ = false;
    bool migrating_ = false;
    bool wide_ = true;
    bool offline_ = false;
    bool certificateRefused_ = false;
    bool passwordHidden_ = true;
    QAction* eye_ = nullptr;
    bool shownLogged_ = false;
};

}  // namespace orvo
