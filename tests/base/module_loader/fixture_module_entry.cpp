// A module for the loader's tests: one small table behind two entries.
#include "tests/base/module_loader/fixture_module_api.h"

namespace {

using orvo::modules::fixture::FixtureModuleApi;

int fixtureAnswer()
{
    return 42;
}

const FixtureModuleApi kFixtureTable{orvo::modules::fixture::kFixtureAbi, sizeof(FixtureModuleApi), &fixtureAnswer};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* orvo_fixture_module_api(int abi)
{
    return abi == kFixtureTable.abi ? &kFixtureTable : nullptr;
}

extern "C" __attribute__((visibility("default"))) const void* orvo_fixture_module_any_api(int)
{
    return &kFixtureTable;
}
