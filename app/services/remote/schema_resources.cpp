/*
 * Finds an embedded SQL file by exact name in a linear search, throwing for an unknown name.
 */
#include "app/services/remote/schema_resources.h"

#include <stdexcept>
#include <string>

namespace orvo {

std::string_view SchemaResources::text(std::string_view name)
{
    for (const Entry& entry : all()) {
        if (name == entry.name) return entry.text;
    }
    throw std::out_of_range("no schema resource " + std::string(name));
}

}  // namespace orvo
