// The module's one entry: the host calls it with the process arguments and
// its services. It builds the root view in the main window and asks the host
// to run the event loop.
#include "app/core/app_logger.h"
#include "host/api/host_interface.h"

#include <QWidget>

using orvo::host::EntryAnswer;
using orvo::host::HostInterface;

ORVO_APP_EXPORT int orvo_app_abi_version()
{
    return orvo::host::kEntryAbiVersion;
}

ORVO_APP_EXPORT EntryAnswer orvo_app_entry(const QStringList* arguments, HostInterface* host)
{
    if (!arguments || !host) return EntryAnswer::exitWith(1);

    QWidget* window = host->createWindow(QStringLiteral("orvo"), QSize(1280, 720));
    if (!window) return EntryAnswer::exitWith(1);
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("rootView"));
    host->attachContent(window, root);
    host->setShutdownHook([] { orvo::AppLogger::i(QStringLiteral("Shutting down")); });
    return EntryAnswer::runLoop();
}
