// The messages page and a conversation's route.
#pragma once

#include "app/features/chat/chat_registration.h"
#include "app/features/chat/next_voice_provider.h"
#include "app/features/core/feature_module.h"
#include "app/utils/required.h"

#include <memory>

namespace orvo {

class ChatModule final : public FeatureModule {
public:
    struct Needs {
        ChatStartup* startup = nullptr;  // the chat's process start, which the root owns
        // Where the open conversation screen answers the voice player's "what next".
        RequiredShared<NextVoiceProvider> nextVoice;
        chat::VoiceMessageManager& voicePlayer;
        chat::ProviderMemoryManager& memory;
        chat::BadgeService& badge;
        chat::ChatNavigationService& navigation;
        chat::ActiveChatManager& activeChats;
    };

    explicit ChatModule(Needs needs) : needs_(std::move(needs)) {}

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
        registerChatPages({*needs_.startup, *needs_.nextVoice, needs_.voicePlayer, needs_.memory, needs_.badge,
                           needs_.navigation, needs_.activeChats});
    }

private:
    Needs needs_;
};

}  // namespace orvo
