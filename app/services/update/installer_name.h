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

    // The names of every href ending in ".msi" (any case) whose lower-case form
    // holds the product word "orvo", in page order, repeats included.
    [[nodiscard]] static QStringList extractMsiFilesFromHtml(const QString& html);

    // The version inside a name: percent escapes decoded, lower case, "orvo"
    // and ".msi" removed, "-" and "_" read as spaces; the first three-number
    // version, else the first run of numbers, else "0.0.0".
    [[nodiscard]] static QString extractVersionFromFilename(const QString& name);

    // Why a name may not be requested or stored; nothing when it is a plain
    // installer name (one file name, product word, ".msi", no path parts,
    // escapes included).
    [[nodiscard]] static std::optional<QString> refusalReason(const QString& name);
    [[nodiscard]] static bool isAcceptable(const QString& name) { return !refusalReason(name).has_value(); }
};

}  // namespace orvo
