#include "app/core/service_locator.h"

namespace orvo {

ServiceNotRegistered::ServiceNotRegistered(const std::string& typeName)
    : std::logic_error("Service not registered: " + typeName)
{
}

ServiceLocator& ServiceLocator::instance()
{
    static ServiceLocator locator;
    return locator;
}

void* ServiceLocator::resolve(std::type_index type)
{
    auto it = entries_.find(type);
    if (it == entries_.end()) throw ServiceNotRegistered(type.name());
    if (it->second.delegate) {
        const auto delegate = it->second.delegate;
        return delegate();
    }
    if (!it->second.instance) {
        // The factory may resolve other types (and so touch the map): keep a
        // copy of it and look the entry up again afterwards.
        const auto factory = it->second.factory;
        std::shared_ptr<void> created = factory();
        it = entries_.find(type);
        if (it == entries_.end()) throw ServiceNotRegistered(type.name());
        if (!it->second.instance) it->second.instance = std::move(created);
    }
    return it->second.instance.get();
}

}  // namespace orvo
