// Use case: load the business settings from the repository given at
// construction. Held by the service locator; UI thread.
#pragma once

#include "app/domain/settings_repository.h"

#include <memory>

namespace orvo {

class LoadSettings {
public:
    explicit LoadSettings(std::shared_ptr<SettingsRepository> repository) : repository_(std::move(repository)) {}
    [[nodiscard]] Result<AppSettings> call() const { return repository_->load(); }

private:
    std::shared_ptr<SettingsRepository> repository_;
};

}  // namespace orvo
