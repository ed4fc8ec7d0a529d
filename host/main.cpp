// Process entry of `orvo`: reads the arguments, creates the QApplication and
// hands over to HostRuntime, which loads the application module.
#include "host/crash_handler.h"
#include "host/host_runtime.h"
#include "host/platform/local_zone.h"

#include <QApplication>

int main(int argc, char** argv)
{
    orvo::host::CrashHandler::install();
    orvo::platform::pinLocalTimeZone();

    // Taken before QApplication, which strips the options it recognises.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    orvo::host::HostRuntime runtime;
    return runtime.run(orvo::host::HostRuntime::defaultModulePath(), arguments);
}
