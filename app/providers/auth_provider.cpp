#include "app/providers/auth_provider.h"

#include "app/core/app_logger.h"
#include "app/core/initialization_progress_service.h"
#include "app/services/connectivity/connectivity_service.h"

namespace orvo {

AuthProvider::AuthProvider(QObject* parent) : QObject(parent) {}

std::optional<QString> AuthProvider::username() const
{
    if (!user_) return std::nullopt;
    return user_->value(QStringLiteral("username")).toString();
}

void AuthProvider::setLoading(bool loading)
{
    isLoading_ = loading;
    emit changed();
}

void AuthProvider::checkAuthStatus()
{
    setLoading(true);
    auto& progress = InitializationProgressService::instance();
    progress.updateProgress(QStringLiteral("Checking connectivity..."), 9.2);
    ConnectivityService::instance().shouldSkipLogin(this, [this](bool skip) { finishCheck(skip); });
}

void AuthProvider::finishCheck(bool skipLogin)
{
    auto& progress = InitializationProgressService::instance();
    progress.updateProgress(QStringLiteral("Validating session..."), 9.4);
    if (skipLogin)
        AppLogger::i(QStringLiteral("Should skip login but no valid session found"));
    else
        AppLogger::i(QStringLiteral("Not skipping login - user must authenticate"));
    user_.reset();
    isAuthenticated_ = false;
    progress.updateProgress(QStringLiteral("Authentication validated"), 10);
    setLoading(false);
}

}  // namespace orvo
