// Hands a verified Linux package to the system's package installer:
// "pkexec apt-get install -y <file>" where pkexec is found, else the
// desktop's own package installer through "xdg-open <file>". The choice is
// made at run time; the command starts as its own process from an argument
// list (no shell reads the path) and is not waited for.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvo {

class PackageInstaller {
public:
    struct Command {
        QString program;  // full path of the program found
        QStringList arguments;
    };
    // A program's full path by name; empty when it is not found.
    using Finder = std::function<QString(const QString&)>;

    // The executable search path of this system.
    [[nodiscard]] static QString findOnPath(const QString& name);
    // The command for `packagePath`; nothing when neither pkexec nor xdg-open is found.
    [[nodiscard]] static std::optional<Command> commandFor(const QString& packagePath, const Finder& find);
    // Starts the command; on success the text to tell the user, else an error.
    struct Outcome {
        bool started = false;
        QString text;
    };
    [[nodiscard]] static Outcome handOver(const QString& packagePath, const Finder& find);

    // What follows a verified installer at `path`: a Linux package is handed
    // over as above; any other file is shown in its folder by `reveal` (when
    // set) and installing it is left to the user, which always counts as started.
    [[nodiscard]] static Outcome afterVerification(const QString& path, bool linuxPackage, const Finder& find,
                                                   const std::function<bool(const QString&)>& reveal);
};

}  // namespace orvo
