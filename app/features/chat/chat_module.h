// The messages page and a conversation's route.
#pragma once

#include "app/features/chat/chat_registration.h"
#include "app/features/core/feature_module.h"

namespace orvo {

class ChatModule final : public FeatureModule {
public:
    // Nothing from another feature.
    struct Needs {};

    explicit ChatModule(Needs = {}) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("chat"); }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::chat};
    }
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::messages};
    }
    void registerPages() const override
    {
        registerChatPages();
    }
};

}  // namespace orvo
