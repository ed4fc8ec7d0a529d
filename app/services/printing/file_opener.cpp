/*
 * Passes each request to one shared handler when it is set, otherwise to the platform layer, and
 * returns the answer unchanged.
 */
#include "app/services/printing/file_opener.h"

#include "host/platform/platform.h"

namespace orvo {

namespace {

FileOpener::Handler& fileOpenerHandler()
{
    // Created empty on first use, so requests go to the platform until a handler is set.
    static FileOpener::Handler handler;
    return handler;
}

}  // namespace

bool FileOpener::open(const QString& path)
{
    if (fileOpenerHandler()) return fileOpenerHandler()(Action::open, path);
    return platform::openFile(path);
}

bool FileOpener::showInFolder(const QString& path)
{
    if (fileOpenerHandler()) return fileOpenerHandler()(Action::showInFolder, path);
    return platform::showItemInFolder(path);
}

void FileOpener::setHandlerForTesting(Handler handler)
{
    fileOpenerHandler() = std::move(handler);
}

}  // namespace orvo
