// Installer file names of the update site: finding them in a listing page,
// reading the version inside one, and deciding whether a name is safe to
// request and store. Pure functions; any thread.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

class InstallerName {
public:
    static constexpr int kMaxLength = 200;
    // The Windows installer and the Linux package of a release share one
    // naming scheme and differ in their ending.
    static constexpr char kMsi[] = ".msi";
    static constexpr char kDeb[] = ".deb";
    // A Linux package's detached signature: the package's name plus this.
    static constexpr char kSignatureSuffix[] = ".sig";

    // The names of every href ending in ".msi" (any case) whose lower-case form
    // holds the product word "orvo", in page order, repeats included.
    [[nodiscard]] static QStringList extractMsiFilesFromHtml(const QString& html);
    // The same for any ending (".msi" or ".deb").
    [[nodiscard]] static QStringList extractInstallerFilesFromHtml(const QString& html, const QString& extension);

    // The version inside a name: percent escapes decoded, lower case, "orvo"
    // and its ending removed, "-" and "_" read as spaces; the first three-number
    // version, else the first run of numbers, else "0.0.0".
    [[nodiscard]] static QString extractVersionFromFilename(const QString& name);

    // Why a name may not be requested or stored; nothing when it is a plain
    // installer name (one file name, product word, ".msi", no path parts,
    // escapes included).
    // `extension` is the ending the name must carry (".msi", ".deb", ".deb.sig").
    [[nodiscard]] static std::optional<QString> refusalReason(const QString& name,
                                                              const QString& extension = QLatin1String(kMsi));
    [[nodiscard]] static bool isAcceptable(const QString& name, const QString& extension = QLatin1String(kMsi))
    {
        return !refusalReason(name, extension).has_value();
    }
};

}  // namespace orvo
