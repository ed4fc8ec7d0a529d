// The module's one entry: the host calls it with the process arguments and
// its services; the start-up sequence builds the root view in the main window
// and asks the host to run the event loop, or answers an exit code.
#include "app/startup/app_main.h"
#include "host/api/host_interface.h"

using orvo::host::EntryAnswer;
using orvo::host::HostInterface;

ORVO_APP_EXPORT int orvo_app_abi_version()
{
    return orvo::host::kEntryAbiVersion;
}

ORVO_APP_EXPORT EntryAnswer orvo_app_entry(const QStringList* arguments, HostInterface* host)
{
    if (!arguments || !host) return EntryAnswer::exitWith(1);
    return orvo::AppMain::run(*arguments, host);
}
