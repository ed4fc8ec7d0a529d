// The process-wide service locator: maps a type to a lazily created single
// instance. Registration and resolution happen on the UI thread only; the
// locator owns what its factories create (a factory may hand back an instance
// it does not own, with a no-op deleter).
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace orvo {

// Resolving a type nobody registered.
class ServiceNotRegistered : public std::logic_error {
public:
    explicit ServiceNotRegistered(const std::string& typeName);
};

class ServiceLocator {
public:
    [[nodiscard]] static ServiceLocator& instance();

    template <class T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> factory)
    {
        Entry entry;
        entry.factory = [f = std::move(factory)]() -> std::shared_ptr<void> { return f(); };
        entries_[std::type_index(typeid(T))] = std::move(entry);
    }

    // An instance that lives elsewhere (a process-wide singleton): never deleted here.
    template <class T>
    void registerInstanceRef(T* instance)
    {
        registerLazySingleton<T>([instance] { return std::shared_ptr<T>(instance, [](T*) {}); });
    }

    // Answers whatever `current` gives at each resolution: for an instance
    // its class replaces itself (the open database), so nothing stale is kept.
    template <class T>
    void registerDelegate(std::function<T&()> current)
    {
        Entry entry;
        entry.delegate = [f = std::move(current)]() -> void* { return &f(); };
        entries_[std::type_index(typeid(T))] = std::move(entry);
    }

    template <class T>
    [[nodiscard]] bool isRegistered() const
    {
        return entries_.count(std::type_index(typeid(T))) != 0;
    }

    template <class T>
    void unregister()
    {
        entries_.erase(std::type_index(typeid(T)));
    }

    // The instance, created on the first call; throws ServiceNotRegistered.
    template <class T>
    [[nodiscard]] T& get()
    {
        return *static_cast<T*>(resolve(std::type_index(typeid(T))));
    }

    // Tests only: forgets every registration and instance.
    void resetForTesting() { entries_.clear(); }

private:
    struct Entry {
        std::function<std::shared_ptr<void>()> factory;
        std::function<void*()> delegate;
        std::shared_ptr<void> instance;
    };

    void* resolve(std::type_index type);

    std::unordered_map<std::type_index, Entry> entries_;
};

// The locator, as every caller names it.
[[nodiscard]] inline ServiceLocator& sl()
{
    return ServiceLocator::instance();
}

}  // namespace orvo
