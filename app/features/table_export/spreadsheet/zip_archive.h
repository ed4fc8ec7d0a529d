// One zip archive of a workbook, read or written through the zip module
// (zip_module_api.h), which is found and loaded by the first archive opened
// and stays loaded. Without the module no archive opens and `error()` says
// why. Entries handed out are deleted before their archive. Any thread, one
// archive per thread.
#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

namespace orvo::spreadsheet {

struct ZipModuleApi;

class ZipArchive {
public:
    enum class Mode { read, write };

    ZipArchive() = default;
    // Closes what is still open; a written archive left unclosed is not finished.
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // `path` opened to read or created to write; false when it is not, and
    // `error()` says why: the module missing, or the file itself.
    [[nodiscard]] bool open(const QString& path, Mode mode);
    [[nodiscard]] bool isOpen() const { return archive_ != nullptr; }
    [[nodiscard]] const QString& error() const { return error_; }
    // Whether the module was there when the archive was opened.
    [[nodiscard]] bool moduleLoaded() const { return api_ != nullptr; }

    // Reading: `name` made the current entry (false when absent) and opened.
    [[nodiscard]] bool selectEntry(const QString& name, bool* encrypted);
    [[nodiscard]] std::unique_ptr<QIODevice> openEntry();
    // Writing: an entry started, then ended; false or null on failure.
    [[nodiscard]] std::unique_ptr<QIODevice> addEntry(const QString& name);
    [[nodiscard]] bool finishEntry(std::unique_ptr<QIODevice> entry);
    // Closes the archive; false when a written one could not be finished.
    bool close();

private:
    const ZipModuleApi* api_ = nullptr;
    void* archive_ = nullptr;
    QString error_;
};

}  // namespace orvo::spreadsheet
