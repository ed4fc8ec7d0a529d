// The messages page and a conversation's route.
#pragma once

#include "app/features/chat/chat_registration.h"
#include "app/features/core/feature_module.h"

namespace orvo {

class ChatModule final : public FeatureModule {
public:
    struct Needs {
        ChatStartup* startup = nullptr;  // the chat's process start, which the root owns
    };

    explicit ChatModule(Needs needs) : needs_(needs) {}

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
        registerChatPages(*needs_.startup);
    }

private:
    Needs needs_;
};

}  // namespace orvo
