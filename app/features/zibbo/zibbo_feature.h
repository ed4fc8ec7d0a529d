// The assistant's switch. It stores nothing: it is on from the start, and its
// start and switch-on start the assistant service (once per process, the
// service's own concern). Switching it off only clears the flag; nothing else
// consults it. The service is started through the starter its module is
// given. UI thread.
#pragma once

#include "app/core/switch_ids.h"
#include "app/features/core/app_feature.h"

#include <functional>
#include <utility>

namespace orvo {

class ZibboFeature : public AppFeature {
public:
    // `startAssistant` starts the assistant service and throws on failure;
    // without one the switch only keeps its flag.
    explicit ZibboFeature(std::function<void()> startAssistant = {})
        : AppFeature(true), startAssistant_(std::move(startAssistant))
    {
    }

    [[nodiscard]] QString featureId() const override { return switches::zibbo.name(); }
    [[nodiscard]] QString displayName() const override { return QStringLiteral("Zibbo"); }

    void initialize() override;
    [[nodiscard]] QFuture<void> enable(const std::optional<QString>& databaseName) override;
    void disable() override;

private:
    void startAssistant();

    std::function<void()> startAssistant_;
};

}  // namespace orvo
