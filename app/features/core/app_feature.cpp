/*
 * Lets a module take the current user before work that runs elsewhere and compare it afterwards,
 * and wraps an outcome already known as a ready or failed future.
 */
#include "app/features/core/app_feature.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/services/sync/auto_sync_service.h"

#include <stdexcept>

namespace orvo {

std::optional<QString> AppFeature::currentUser()
{
    return AppDatabase::currentUsername();
}

void AppFeature::requireSameUser(const std::optional<QString>& user)
{
    // Two empty optionals compare equal, so nobody signed in before and after passes.
    if (AppDatabase::currentUsername() != user) {
        throw std::runtime_error("Another user signed in while the module was being switched");
    }
}

QFuture<void> AppFeature::finished(std::exception_ptr error)
{
    if (error) return QtFuture::makeExceptionalFuture(error);
    return QtFuture::makeReadyFuture();
}

}  // namespace orvo
