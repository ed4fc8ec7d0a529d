// Finds and loads a module of our own (a shared object in data/ that alone
// links a heavy library) on first use, and checks it is the one this build
// expects. Its home is beside the binary this code is linked into (data/ for
// the shipped application module), then the program's data/ folder, then the
// build tree's data/ for programs run from the tree (tests, benchmarks). A
// loaded module stays loaded for the process's life: its code may still run
// on workers, in dialogs or players. Any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <concepts>
#include <type_traits>

namespace orvo::modules {

// What tells one module from another. The module exports `entrySymbol`, a
// `const void* (*)(int abi)` that answers its table, or null for another `abi`;
// each table begins with `int abi` and `std::size_t size`. The entry's type
// names no table, so a module of another build is called through its own type.
struct ModuleSpec {
    const char* fileName = nullptr;     // "orvo_media.so"
    const char* what = nullptr;         // "media module", as the refusals name it
    const char* entrySymbol = nullptr;  // the exported entry
    int abi = 0;
    // Where the build tree keeps modules; null: the tree this code was built in.
    const char* buildFolder = nullptr;
};

// Where a module is looked for, first found wins.
[[nodiscard]] QStringList moduleCandidates(const ModuleSpec& spec);

// The first candidate that exists; none: `error` names every place looked in.
struct ModuleSearch {
    QString file;
    QString error;
};
[[nodiscard]] ModuleSearch findModule(const ModuleSpec& spec);

// `file` loaded and its entry resolved; null `entry` with `error` otherwise.
struct ModuleEntry {
    QFunctionPointer entry = nullptr;
    QString error;
};
[[nodiscard]] ModuleEntry openModuleEntry(const ModuleSpec& spec, const QString& file);

// The refusal of a module whose table is not this build's.
[[nodiscard]] QString anotherBuildError(const QString& file);

// What a load gives: each module's own struct of this shape, so callers can
// forward-declare it.
template <class Loaded>
concept LoadedModule = requires(Loaded loaded) {
    { loaded.api } -> std::convertible_to<const void*>;
    { loaded.error } -> std::convertible_to<QString>;
};
template <LoadedModule Loaded>
using ModuleApi = std::remove_cvref_t<decltype(*Loaded{}.api)>;

// Loads the module at `file` (not cached) and checks its table.
template <LoadedModule Loaded>
[[nodiscard]] Loaded openModule(const ModuleSpec& spec, const QString& file)
{
    using Api = ModuleApi<Loaded>;
    const ModuleEntry found = openModuleEntry(spec, file);
    if (!found.entry) return {nullptr, found.error};
    const auto entry = reinterpret_cast<const void* (*)(int)>(found.entry);
    const auto* api = static_cast<const Api*>(entry(spec.abi));
    if (!api || api->abi != spec.abi || api->size != sizeof(Api)) return {nullptr, anotherBuildError(file)};
    return {api, {}};
}

// Finds the module and loads it (not cached).
template <LoadedModule Loaded>
[[nodiscard]] Loaded locateModule(const ModuleSpec& spec)
{
    const ModuleSearch search = findModule(spec);
    if (search.file.isEmpty()) return {nullptr, search.error};
    return openModule<Loaded>(spec, search.file);
}

// The process's module of type Loaded: found and loaded by the first call, which
// hands `report` the outcome (an empty error when loaded) for its log line.
// Later calls answer the same object whatever they pass.
template <LoadedModule Loaded>
[[nodiscard]] const Loaded& loadModuleOnce(const ModuleSpec& spec, void (*report)(const QString& error))
{
    static const Loaded loaded = [&spec, report] {
        Loaded found = locateModule<Loaded>(spec);
        report(found.error);
        return found;
    }();
    return loaded;
}

}  // namespace orvo::modules
