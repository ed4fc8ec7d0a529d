// Process entry of `orvo`: reads the arguments, has HostRuntime load the
// application module, creates the QApplication and hands over to HostRuntime.
#include "host/crash_handler.h"
#include "host/host_runtime.h"
#include "host/platform/local_zone.h"
#include "host/platform/private_files.h"
#include "host/platform/settings_location.h"

#include <QApplication>

#include <cstdlib>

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
    // GnuTLS arrives only with the PostgreSQL client's LDAP support, which
    // sets it up itself when it is used; its set-up at load (0.9 MB resident,
    // before the first frame) is skipped. Set before any thread starts and
    // removed once the module is loaded, so no program started later
    // inherits it; as the last entry, its removal moves no other.
    const bool skipTlsSetUp = std::getenv("GNUTLS_NO_IMPLICIT_INIT") == nullptr;
    if (skipTlsSetUp) ::setenv("GNUTLS_NO_IMPLICIT_INIT", "1", 0);
    orvo::host::HostRuntime runtime;
    runtime.startFontWarmUp();
    const bool loaded = runtime.load(orvo::host::HostRuntime::defaultModulePath());
    if (skipTlsSetUp) ::unsetenv("GNUTLS_NO_IMPLICIT_INIT");
    if (!loaded) return 1;

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (!orvo::platform::prepareSettings())
        qWarning("The preferences kept under \"Unknown Organization\" could not be moved; they are left there");
    return runtime.run(arguments);
}
