// The SQL files of the remote account schema (app/services/remote/sql),
// compiled into the program. Immutable; safe from any thread.
#pragma once

#include <string_view>
#include <vector>

namespace orvo {

class SchemaResources {
public:
    struct Entry {
        const char* name;
        std::string_view text;
    };

    [[nodiscard]] static const std::vector<Entry>& all();
    // The text of file `name`; throws std::out_of_range when there is none.
    [[nodiscard]] static std::string_view text(std::string_view name);
};

}  // namespace orvo
