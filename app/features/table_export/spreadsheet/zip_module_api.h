// What the zip module (data/orvo_zip.so) gives the .xlsx reader and writer:
// QuaZip's archives and entries. Only the module links QuaZip (with Qt 5
// Compat and bzip2); it is loaded by the first workbook read or written, so a
// start maps none of them. Both sides are built from this header in one tree;
// nothing crosses as an exception.
#pragma once

#include <QString>

#include <cstddef>

class QIODevice;

namespace orvo::spreadsheet {

// Bumped whenever the table below changes; a module of another build is refused.
inline constexpr int kZipModuleAbi = 1;

struct ZipModuleApi {
    int abi = kZipModuleAbi;
    std::size_t size = sizeof(ZipModuleApi);
    // `path` opened to read; null when it is no zip archive (or one cut short).
    void* (*openToRead)(const QString& path) = nullptr;
    // Makes `name` the current entry; false when there is none. `encrypted`
    // says whether it is password-protected.
    bool (*selectEntry)(void* archive, const QString& name, bool* encrypted) = nullptr;
    // The current entry open to read, or null; deleted before its archive.
    QIODevice* (*openEntry)(void* archive) = nullptr;
    // `path` created to write (Zip64 allowed); null when it cannot be.
    void* (*createToWrite)(const QString& path) = nullptr;
    // A new entry `name`, deflated at the fastest level, open to write; null
    // when it cannot be started. Ended by finishEntry.
    QIODevice* (*addEntry)(void* archive, const QString& name) = nullptr;
    // Closes and deletes a written entry; false when the archive reports an error.
    bool (*finishEntry)(QIODevice* entry) = nullptr;
    // Closes and deletes an archive; false when a written one could not be finished.
    bool (*closeArchive)(void* archive) = nullptr;
};

}  // namespace orvo::spreadsheet

// The module's one exported symbol: its table, or null for another `abi`.
#define ORVO_ZIP_MODULE_ENTRY "orvo_zip_module_api"
