#include "app/core/user_session.h"

namespace orvo {

namespace {

std::mutex g_currentMutex;
std::shared_ptr<UserSession> g_current;

std::vector<std::function<void()>>& beginListeners()
{
    static std::vector<std::function<void()>> listeners;
    return listeners;
}

}  // namespace

UserSession::~UserSession()
{
    clearParts();
}

std::shared_ptr<UserSession> UserSession::current()
{
    std::lock_guard lock(g_currentMutex);
    return g_current;
}

std::shared_ptr<UserSession> UserSession::begin(const QString& username)
{
    end();
    auto session = std::make_shared<UserSession>(username);
    {
        std::lock_guard lock(g_currentMutex);
        g_current = session;
    }
    for (const auto& listener : std::vector(beginListeners())) listener();
    return session;
}

void UserSession::addBeginListener(std::function<void()> listener)
{
    beginListeners().push_back(std::move(listener));
}

void UserSession::end()
{
    std::shared_ptr<UserSession> ending;
    {
        std::lock_guard lock(g_currentMutex);
        ending.swap(g_current);
    }
    // Destroyed here, on the caller's thread, even while a reader still holds the session.
    if (ending) ending->clearParts();
}

std::shared_ptr<void> UserSession::findPart(std::type_index type) const
{
    std::lock_guard lock(mutex_);
    for (const auto& [key, object] : parts_) {
        if (key == type) return object;
    }
    return nullptr;
}

void UserSession::storePart(std::type_index type, std::shared_ptr<void> object)
{
    std::shared_ptr<void> replaced;  // destroyed after the lock is released
    std::lock_guard lock(mutex_);
    for (auto it = parts_.begin(); it != parts_.end(); ++it) {
        if (it->first != type) continue;
        replaced = std::move(it->second);
        parts_.erase(it);
        break;
    }
    if (object) parts_.emplace_back(type, std::move(object));
}

void UserSession::clearParts()
{
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> parts;
    {
        std::lock_guard lock(mutex_);
        parts.swap(parts_);
    }
    while (!parts.empty()) parts.pop_back();  // newest first
}

}  // namespace orvo
