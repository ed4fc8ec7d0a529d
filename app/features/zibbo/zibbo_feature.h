// The assistant module. It stores nothing: it is on from the start, and its
// start and switch-on start the assistant service (once per process, the
// service's own concern). Switching it off only clears the flag; nothing else
// consults it. The service is reached through a hook set at start-up. UI thread.
#pragma once

#include "app/features/core/app_feature.h"

#include <functional>

namespace orvo {

class ZibboFeature : public AppFeature {
public:
    ZibboFeature() : AppFeature(true) {}

    // Starts the assistant service; throws on failure. Set once at start-up.
    static void setAssistantStarter(std::function<void()> starter);

    [[nodiscard]] QString featureId() const override { return QStringLiteral("zibbo"); }
    [[nodiscard]] QString displayName() const override { return QStringLiteral("Zibbo"); }

    void initialize() override;
    [[nodiscard]] QFuture<void> enable(const std::optional<QString>& databaseName) override;
    void disable() override;

private:
    static void startAssistant();
};

}  // namespace orvo
