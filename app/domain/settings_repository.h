// Where the business settings are loaded from and saved to. The local
// implementation lives in the data layer; the use cases only see this.
#pragma once

#include "app/domain/result.h"
#include "app/models/app_settings.h"

namespace orvo {

class SettingsRepository {
public:
    virtual ~SettingsRepository() = default;
    [[nodiscard]] virtual Result<AppSettings> load() = 0;
    [[nodiscard]] virtual Result<void> save(const AppSettings& settings) = 0;
};

}  // namespace orvo
