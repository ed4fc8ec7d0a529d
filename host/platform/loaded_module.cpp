#include "host/platform/loaded_module.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace orvo::platform {

PageSpan wholePagesWithin(std::uintptr_t begin, std::uintptr_t end, std::size_t pageSize)
{
    const std::uintptr_t mask = ~(std::uintptr_t(pageSize) - 1);
    const std::uintptr_t first = (begin + pageSize - 1) & mask;
    const std::uintptr_t last = end & mask;
    if (begin >= end || first >= last) return {};
    return {first, last};
}

namespace {

// A table's place in memory: glibc adds the load address to the tags it
// reads, other loaders may leave them as offsets in the file.
std::uintptr_t placed(const link_map* module, ElfW(Addr) value)
{
    return value < module->l_addr ? module->l_addr + value : value;
}

// True when [begin, end) lies in one read-only mapping of the module whose
// ELF header is mapped at `base` (never written, so nothing of it lives only
// in memory).
bool inReadOnlySegment(const link_map* module, const void* base, std::uintptr_t begin, std::uintptr_t end)
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(begin), &info) == 0 || info.dli_fbase != base) return false;
    const auto* header = static_cast<const ElfW(Ehdr)*>(base);
    const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(static_cast<const char*>(base) + header->e_phoff);
    for (int i = 0; i < header->e_phnum; ++i) {
        const ElfW(Phdr)& segment = segments[i];
        if (segment.p_type != PT_LOAD) continue;
        const std::uintptr_t from = module->l_addr + segment.p_vaddr;
        const std::uintptr_t to = from + segment.p_filesz;
        if (begin >= from && end <= to) return (segment.p_flags & PF_W) == 0;
    }
    return false;
}

}  // namespace

std::size_t releaseAppliedRelocations(const void* addressInModule)
{
    Dl_info info{};
    link_map* module = nullptr;
    if (dladdr1(addressInModule, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 || !module ||
        !module->l_ld || !info.dli_fbase)
        return 0;
    std::uintptr_t rela = 0, relaSize = 0, relr = 0, relrSize = 0;
    for (const ElfW(Dyn)* entry = module->l_ld; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        case DT_RELA: rela = placed(module, entry->d_un.d_ptr); break;
        case DT_RELASZ: relaSize = entry->d_un.d_val; break;
        case DT_RELR: relr = placed(module, entry->d_un.d_ptr); break;
        case DT_RELRSZ: relrSize = entry->d_un.d_val; break;
        default: break;
        }
    }
    const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t released = 0;
    for (const auto& [table, size] : {std::pair{rela, relaSize}, std::pair{relr, relrSize}}) {
        if (table == 0 || size == 0 || !inReadOnlySegment(module, info.dli_fbase, table, table + size)) continue;
        const PageSpan pages = wholePagesWithin(table, table + size, pageSize);
        if (pages.size() == 0) continue;
        if (::madvise(reinterpret_cast<void*>(pages.begin), pages.size(), MADV_DONTNEED) == 0) released += pages.size();
    }
    return released;
}

}  // namespace orvo::platform
