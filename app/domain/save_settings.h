// Use case: save the business settings through the repository given at
// construction. Held by the service locator; UI thread.
#pragma once

#include "app/domain/settings_repository.h"

#include <memory>

namespace orvo {

class SaveSettings {
public:
    explicit SaveSettings(std::shared_ptr<SettingsRepository> repository) : repository_(std::move(repository)) {}
    [[nodiscard]] Result<void> call(const AppSettings& settings) const { return repository_->save(settings); }

private:
    std::shared_ptr<SettingsRepository> repository_;
};

}  // namespace orvo
