/*
 * Works out which system program takes a verified installer, starts it and words the message for
 * the user. afterVerification is the entry for both kinds of file: a Linux package goes through
 * handOver, which asks commandFor for the command, while any other file is only shown in its
 * folder. No state is kept, and the program lookup and the folder display are passed in as
 * functions.
 */
#include "app/services/update/package_installer.h"

#include "app/core/app_logger.h"

#include <QProcess>
#include <QStandardPaths>

namespace orvo {

QString PackageInstaller::findOnPath(const QString& name) { return QStandardPaths::findExecutable(name); }

std::optional<PackageInstaller::Command> PackageInstaller::commandFor(const QString& packagePath, const Finder& find)
{
    // Calling an empty std::function would throw, so a missing finder counts as no installer
    // found.
    if (!find) return std::nullopt;
    // apt-get takes a local file only by a path it can tell from a package name.
    if (const QString pkexec = find(QStringLiteral("pkexec")); !pkexec.isEmpty()) {
        return Command{pkexec, {QStringLiteral("apt-get"), QStringLiteral("install"), QStringLiteral("-y"),
                                packagePath}};
    }
    if (const QString open = find(QStringLiteral("xdg-open")); !open.isEmpty()) return Command{open, {packagePath}};
    return std::nullopt;
}

PackageInstaller::Outcome PackageInstaller::handOver(const QString& packagePath, const Finder& find)
{
    const auto command = commandFor(packagePath, find);
    if (!command) {
        return {false, QStringLiteral("no package installer was found on this system (neither pkexec nor "
                                      "xdg-open); install %1 with the system's package manager")
                           .arg(packagePath)};
    }
    AppLogger::i(QStringLiteral("Handing the update to the package installer: ") + command->program + QLatin1Char(' ') +
                 command->arguments.join(QLatin1Char(' ')));
    // Success means only that the process started; whether the user confirmed or the package was
    // installed is not known here.
    if (!QProcess::startDetached(command->program, command->arguments))
        return {false, QStringLiteral("the package installer %1 could not be started").arg(command->program)};
    // Tells the two commands of commandFor apart by length: the apt-get form has four arguments,
    // the xdg-open form one. A change to either list must keep this test true.
    const bool apt = command->arguments.size() > 1;
    return {true, apt ? QStringLiteral("The update was verified and handed to the system's package installer; "
                                       "confirm the installation when asked, then start Orvo again.")
                      : QStringLiteral("The update was verified and opened in the system's package installer; "
                                       "install it there, then start Orvo again.")};
}

PackageInstaller::Outcome PackageInstaller::afterVerification(const QString& path, bool linuxPackage,
                                                              const Finder& find,
                                                              const std::function<bool(const QString&)>& reveal)
{
    if (linuxPackage) return handOver(path, find);
    // An unset or failing reveal is only logged, since the message below still gives the path.
    const bool shown = reveal && reveal(path);
    if (!shown) AppLogger::w(QStringLiteral("Could not open the folder of the update file ") + path);
    AppLogger::i(QStringLiteral("Update verified; installing it is left to the user: ") + path);
    return {true, QStringLiteral("The update was verified and saved to %1. Installing it is left to "
                                 "you on this system: run the installer from that folder.")
                      .arg(path)};
}

}  // namespace orvo
