/*
 * Holds one archive handle and passes each call on to the zip module's function table. open
 * fetches the table and then the handle; the entry calls work on that handle until close gives it
 * back. A handle exists only after the table was found, so checking `archive_` covers both.
 */
#include "app/features/table_export/spreadsheet/zip_archive.h"

#include "app/features/table_export/spreadsheet/zip_module_api.h"
#include "base/module_loader/module_loader.h"

#include <utility>

namespace orvo::spreadsheet {

namespace {

constexpr modules::ModuleSpec kZipModule{"orvo_zip.so", "zip module", ORVO_ZIP_MODULE_ENTRY, kZipModuleAbi};

struct LoadedZipModule {
    const ZipModuleApi* api = nullptr;  // null: not loaded, `error` says why
    QString error;
};

const LoadedZipModule& zipModule()
{
    return modules::loadModuleOnce<LoadedZipModule>(kZipModule, [](const QString&) {});
}

}  // namespace

bool ZipArchive::open(const QString& path, Mode mode)
{
    // Reopening gives back the earlier handle first, which would otherwise be lost.
    close();
    const LoadedZipModule& module = zipModule();
    api_ = module.api;
    if (!api_) {
        error_ = QStringLiteral("Workbooks cannot be read or written here: ") + module.error;
        return false;
    }
    archive_ = mode == Mode::read ? api_->openToRead(path) : api_->createToWrite(path);
    error_ = archive_ ? QString() : mode == Mode::read ? QStringLiteral("not a zip archive") : QStringLiteral("cannot be created");
    return archive_ != nullptr;
}

ZipArchive::~ZipArchive()
{
    close();
}

bool ZipArchive::selectEntry(const QString& name, bool* encrypted)
{
    return archive_ && api_->selectEntry(archive_, name, encrypted);
}

std::unique_ptr<QIODevice> ZipArchive::openEntry()
{
    return std::unique_ptr<QIODevice>(archive_ ? api_->openEntry(archive_) : nullptr);
}

std::unique_ptr<QIODevice> ZipArchive::addEntry(const QString& name)
{
    return std::unique_ptr<QIODevice>(archive_ ? api_->addEntry(archive_, name) : nullptr);
}

// Ownership passes to the module, which deletes the entry whether or not it ended well.
bool ZipArchive::finishEntry(std::unique_ptr<QIODevice> entry)
{
    return entry && api_->finishEntry(entry.release());
}

bool ZipArchive::close()
{
    if (!archive_) return false;
    // The handle is cleared as it is passed on, so the destructor's close after an explicit one
    // finds nothing left to do.
    return api_->closeArchive(std::exchange(archive_, nullptr));
}

}  // namespace orvo::spreadsheet
