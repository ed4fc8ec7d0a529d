// The zip module's entry: QuaZip behind the table the workbooks use.
#include "app/features/table_export/spreadsheet/zip_module_api.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <zlib.h>

namespace {

// The handles the other side holds as void* are the QuaZip pointers returned by the two functions
// that open an archive.
QuaZip* archiveOf(void* archive)
{
    return static_cast<QuaZip*>(archive);
}

// A failed open deletes the object here, so the caller gets either a handle it must close or null
// with nothing to release.
void* moduleOpenToRead(const QString& path)
{
    auto* zip = new QuaZip(path);
    if (zip->open(QuaZip::mdUnzip)) return zip;
    delete zip;
    return nullptr;
}

bool moduleSelectEntry(void* archive, const QString& name, bool* encrypted)
{
    QuaZip* zip = archiveOf(archive);
    // `*encrypted` is left untouched when the entry is absent, so it means something only after
    // true.
    if (!zip->setCurrentFile(name)) return false;
    QuaZipFileInfo64 info;
    *encrypted = zip->getCurrentFileInfo(&info) && (info.flags & 0x1);
    return true;
}

// Opens whichever entry moduleSelectEntry made current, so that call comes first.
QIODevice* moduleOpenEntry(void* archive)
{
    auto* file = new QuaZipFile(archiveOf(archive));
    if (file->open(QIODevice::ReadOnly)) return file;
    delete file;
    return nullptr;
}

void* moduleCreateToWrite(const QString& path)
{
    auto* zip = new QuaZip;
    zip->setZipName(path);
    // Has to be set before open. It lets entries and archives pass the 4 GB bounds of the plain
    // zip format.
    zip->setZip64Enabled(true);
    if (zip->open(QuaZip::mdCreate)) return zip;
    delete zip;
    return nullptr;
}

QIODevice* moduleAddEntry(void* archive, const QString& name)
{
    auto* file = new QuaZipFile(archiveOf(archive));
    if (file->open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, Z_BEST_SPEED)) return file;
    delete file;
    return nullptr;
}

bool moduleFinishEntry(QIODevice* entry)
{
    // Valid only for entries made by moduleAddEntry, which are QuaZipFile objects.
    auto* file = static_cast<QuaZipFile*>(entry);
    file->close();
    // Read after close, since closing writes the last compressed bytes and can itself fail.
    const bool ok = file->getZipError() == ZIP_OK;
    delete file;
    return ok;
}

bool moduleCloseArchive(void* archive)
{
    QuaZip* zip = archiveOf(archive);
    // Taken before close, which resets the mode. An archive opened to read reports success
    // whatever its close gives.
    const bool writing = zip->getMode() == QuaZip::mdCreate;
    zip->close();
    const bool ok = !writing || zip->getZipError() == ZIP_OK;
    delete zip;
    return ok;
}

}  // namespace

// C linkage keeps the name unmangled, so it can be looked up by the text of ORVO_ZIP_MODULE_ENTRY;
// the two must stay the same.
extern "C" __attribute__((visibility("default"))) const void* orvo_zip_module_api(int abi)
{
    // Filled by position, so the order must follow the fields of ZipModuleApi. Static, so the
    // pointer handed out stays good while the module is loaded.
    static const orvo::spreadsheet::ZipModuleApi api{orvo::spreadsheet::kZipModuleAbi,
                                                     sizeof(orvo::spreadsheet::ZipModuleApi),
                                                     &moduleOpenToRead,
                                                     &moduleSelectEntry,
                                                     &moduleOpenEntry,
                                                     &moduleCreateToWrite,
                                                     &moduleAddEntry,
                                                     &moduleFinishEntry,
                                                     &moduleCloseArchive};
    return abi == orvo::spreadsheet::kZipModuleAbi ? &api : nullptr;
}
