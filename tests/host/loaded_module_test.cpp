#include "host/platform/loaded_module.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace orvo::platform {
namespace {

TEST(LoadedModule, OnlyWholePagesOfATableAreTaken)
{
    struct Case {
        std::uintptr_t begin, end, first, last;
    };
    constexpr std::uintptr_t page = 4096;
    const Case cases[] = {
        {0x1000, 0x3000, 0x1000, 0x3000},  // exactly two pages
        {0x1001, 0x3000, 0x2000, 0x3000},  // the first page shared with what comes before
        {0x1000, 0x2fff, 0x1000, 0x2000},  // the last page shared with what comes after
        {0x1001, 0x2fff, 0, 0},            // no page wholly inside
        {0x1100, 0x1200, 0, 0},            // smaller than a page
        {0x2000, 0x2000, 0, 0},            // empty
        {0x3000, 0x1000, 0, 0},            // reversed
    };
    for (const Case& c : cases) {
        const PageSpan span = wholePagesWithin(c.begin, c.end, page);
        EXPECT_EQ(span.begin, c.first) << std::hex << c.begin << "-" << c.end;
        EXPECT_EQ(span.end, c.last) << std::hex << c.begin << "-" << c.end;
    }
}

// Pages of [begin, end) present in this process's page tables.
std::size_t presentPages(std::uintptr_t begin, std::uintptr_t end)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const int map = ::open("/proc/self/pagemap", O_RDONLY);
    if (map < 0) return 0;
    std::size_t present = 0;
    for (std::uintptr_t at = begin; at < end; at += page) {
        std::uint64_t entry = 0;
        if (::pread(map, &entry, sizeof entry, off_t(at / page * sizeof entry)) == sizeof entry && (entry >> 63))
            ++present;
    }
    ::close(map);
    return present;
}

// The module's first mapping (its read-only headers and tables).
std::pair<std::uintptr_t, std::uintptr_t> firstMappingOf(const std::string& file)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find(file) == std::string::npos) continue;
        std::uintptr_t begin = 0, end = 0;
        std::sscanf(line.c_str(), "%lx-%lx", &begin, &end);
        return {begin, end};
    }
    return {0, 0};
}

TEST(LoadedModule, ItsAppliedRelocationsLeaveMemoryAndItsDataAndCallsStayWhole)
{
    void* module = ::dlopen(RELOCATED_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto isWhole = reinterpret_cast<bool (*)()>(::dlsym(module, "relocatedModuleIsWhole"));
    ASSERT_NE(isWhole, nullptr);
    ASSERT_TRUE(isWhole());
    const auto [begin, end] = firstMappingOf(RELOCATED_MODULE);
    ASSERT_LT(begin, end);
    const std::size_t before = presentPages(begin, end);
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

    const std::size_t released = releaseAppliedRelocations(reinterpret_cast<const void*>(isWhole));
    // 4,096 relocations of 24 bytes (or packed, far fewer) and nothing but them.
    EXPECT_GT(released, 0U);
    EXPECT_EQ(released % page, 0U);
    EXPECT_LE(released, 4096U * 24U);
    EXPECT_LE(presentPages(begin, end) + released / page, before);

    // The relocated data, the module's symbols and a second release.
    EXPECT_TRUE(isWhole());
    EXPECT_EQ(::dlsym(module, "relocatedModuleIsWhole"), reinterpret_cast<void*>(isWhole));
    EXPECT_EQ(releaseAppliedRelocations(reinterpret_cast<const void*>(isWhole)), released);
    EXPECT_TRUE(isWhole());
    ::dlclose(module);
}

TEST(LoadedModule, AnAddressInNoModuleReleasesNothing)
{
    const int onTheStack = 0;
    EXPECT_EQ(releaseAppliedRelocations(&onTheStack), 0U);
    EXPECT_EQ(releaseAppliedRelocations(nullptr), 0U);
}

}  // namespace
}  // namespace orvo::platform
