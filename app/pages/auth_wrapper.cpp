#include "app/pages/auth_wrapper.h"

#include "app/core/app_logger.h"
#include "app/pages/login_page.h"
#include "app/pages/main_app_home.h"
#include "app/pages/version_mismatch_screen.h"
#include "app/providers/auth_provider.h"
#include "app/widgets/initialization_progress_indicator.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace orvo {

namespace {
int firstFrameGuardMs = AuthWrapper::kFirstFrameGuardMs;
}  // namespace

void AuthWrapper::setFirstFrameGuardForTesting(int ms)
{
    firstFrameGuardMs = ms;
}

AuthWrapper::AuthWrapper(AuthProvider* authProvider, QWidget* parent) : QWidget(parent), auth_(authProvider)
{
    setObjectName(QStringLiteral("authWrapper"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(auth_, &AuthProvider::changed, this, &AuthWrapper::rebuild);
    rebuild();
}

QString AuthWrapper::screenName(Screen screen)
{
    switch (screen) {
    case Screen::none: return QStringLiteral("nothing");
    case Screen::progress: return QStringLiteral("start-up progress");
    case Screen::versionMismatch: return QStringLiteral("version mismatch screen");
    case Screen::home: return QStringLiteral("main window");
    case Screen::login: return QStringLiteral("login page");
    }
    return {};
}

void AuthWrapper::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (checkScheduled_ || !current_) return;
    // The check starts after the first frame is painted; a window that is not
    // painted soon (hidden, minimised) starts it anyway. Any paint inside the
    // page counts: Qt skips the page's own when its children cover it, as the
    // login page's do.
    qApp->installEventFilter(this);
    QTimer::singleShot(firstFrameGuardMs, this, &AuthWrapper::scheduleCheck);
}

bool AuthWrapper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType() && current_ &&
        (watched == current_ || current_->isAncestorOf(static_cast<QWidget*>(watched))))
        scheduleCheck();
    return QWidget::eventFilter(watched, event);
}

void AuthWrapper::scheduleCheck()
{
    if (checkScheduled_) return;
    checkScheduled_ = true;
    qApp->removeEventFilter(this);
    // Once per wrapper, after the frame being painted is done.
    QTimer::singleShot(0, this, [this] {
        if (checked_) return;
        checked_ = true;
        checking_ = true;
        connect(
            auth_, &AuthProvider::sessionCheckFinished, this,
            [this] {
                checking_ = false;
                rebuild();
                // The page the check ended on; a login page shown through the
                // check is now the one the user signs in on.
                AppLogger::i(QStringLiteral("Start-up check ended"));
                if (screen_ == Screen::login) AppLogger::i(QStringLiteral("Login page shown"));
            },
            Qt::SingleShotConnection);
        auth_->checkAuthStatus();
    });
}

AuthWrapper::Screen AuthWrapper::screenFor() const
{
    // Without a stored session the start check can only end on the login
    // page: that page is shown from the first frame and stays through the
    // check (a sign-in typed meanwhile waits for its end). With one, the
    // progress view stands until the check decides.
    if (!checked_ && screen_ == Screen::none && AuthProvider::hasStoredSession()) return Screen::progress;
    if (auth_->isLoading()) return checking_ && screen_ == Screen::login ? Screen::login : Screen::progress;
    if (auth_->versionMismatch()) return Screen::versionMismatch;
    if (auth_->isAuthenticated()) return Screen::home;
    return Screen::login;
}

void AuthWrapper::rebuild()
{
    const Screen next = screenFor();
    if (next == screen_) return;
    QWidget* replacement = build(next);
    layout()->addWidget(replacement);
    if (current_) {
        layout()->removeWidget(current_);
        current_->hide();
        current_->deleteLater();
    }
    current_ = replacement;
    screen_ = next;
    AppLogger::i(QStringLiteral("Showing ") + screenName(next));
}

QWidget* AuthWrapper::build(Screen screen)
{
    switch (screen) {
    case Screen::progress: return new InitializationProgressIndicator(this);
    case Screen::versionMismatch: return new VersionMismatchScreen(*auth_->versionMismatch(), auth_, this);
    case Screen::home: return new MainAppHome(this);
    case Screen::login:
    case Screen::none: break;
    }
    return new LoginPage(this);
}

}  // namespace orvo

#include "moc_auth_wrapper.cpp"
