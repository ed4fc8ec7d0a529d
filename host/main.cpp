// Process entry of `orvo`: reads the arguments, has HostRuntime load the
// application module, creates the QApplication and hands over to HostRuntime.
#include "host/crash_handler.h"
#include "host/host_runtime.h"
#include "host/platform/local_zone.h"
#include "host/platform/private_files.h"
#include "host/platform/settings_location.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Before anything is written: the user's files are theirs alone.
    orvo::platform::keepNewFilesPrivate();
    orvo::host::CrashHandler::install();
    orvo::platform::pinLocalTimeZone();

    // Taken before QApplication, which strips the options it recognises.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    // The module and the libraries it needs are loaded before the
    // QApplication starts its threads (the X connection's reader, D-Bus):
    // each change of the address space the loading makes would then have to
    // interrupt them, and the loading took half as long again.
    orvo::host::HostRuntime runtime;
    runtime.startFontWarmUp();
    if (!runtime.load(orvo::host::HostRuntime::defaultModulePath())) return 1;

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (!orvo::platform::prepareSettings())
        qWarning("The preferences kept under \"Unknown Organization\" could not be moved; they are left there");
    return runtime.run(arguments);
}
