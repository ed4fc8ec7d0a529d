// The settings repository over the open business database: the one row of
// `settings` as AppSettings. Holds no state; UI thread.
#pragma once

#include "app/domain/settings_repository.h"

#include <functional>

namespace orvo {

class AppDatabase;

class LocalSettingsRepository : public SettingsRepository {
public:
    // The database of each call; by default the open per-user one.
    explicit LocalSettingsRepository(std::function<AppDatabase&()> database = {});

    [[nodiscard]] Result<AppSettings> load() override;
    [[nodiscard]] Result<void> save(const AppSettings& settings) override;

private:
    std::function<AppDatabase&()> database_;
};

}  // namespace orvo
