// The chat module's signed-in user as the status services see it. The module
// entry implements it; tests hand in a fixed one.
#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace orvo::chat {

class ChatCurrentUser {
public:
    virtual ~ChatCurrentUser() = default;
    // The user's id, or none while nobody is signed in; throws
    // std::runtime_error before the module was initialised.
    [[nodiscard]] virtual std::optional<QString> currentUserId() const = 0;

    static constexpr const char* kNotInitialized = "OrvoChat not initialized. Call OrvoChat.initialize() first.";
};

// A fixed answer, for tests and for tools.
class FixedChatCurrentUser final : public ChatCurrentUser {
public:
    explicit FixedChatCurrentUser(std::optional<QString> id = std::nullopt, bool initialized = true)
        : id_(std::move(id)), initialized_(initialized)
    {
    }
    std::optional<QString> currentUserId() const override
    {
        if (!initialized_) throw std::runtime_error(kNotInitialized);
        return id_;
    }
    void set(std::optional<QString> id, bool initialized = true)
    {
        id_ = std::move(id);
        initialized_ = initialized;
    }

private:
    std::optional<QString> id_;
    bool initialized_;
};

}  // namespace orvo::chat
