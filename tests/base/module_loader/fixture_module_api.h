// The table of the loader tests' own module (fixture_module_entry.cpp).
#pragma once

#include <cstddef>

namespace orvo::modules::fixture {

inline constexpr int kFixtureAbi = 3;

struct FixtureModuleApi {
    int abi = kFixtureAbi;
    std::size_t size = sizeof(FixtureModuleApi);
    int (*answer)() = nullptr;
};

}  // namespace orvo::modules::fixture

// Answers the table for kFixtureAbi only, as our modules do.
#define ORVO_FIXTURE_MODULE_ENTRY "orvo_fixture_module_api"
// Answers the table whatever abi is asked for.
#define ORVO_FIXTURE_MODULE_ANY_ENTRY "orvo_fixture_module_any_api"
