// The running program is older than the version its business account
// requires. Thrown by the version check, kept by the session holder until the
// root view shows the version-mismatch screen.
#pragma once

#include <QString>

#include <stdexcept>

namespace orvo {

class VersionMismatchException : public std::runtime_error {
public:
    VersionMismatchException(QString currentVersion, QString requiredVersion)
        : std::runtime_error(messageFor(currentVersion, requiredVersion).toStdString()),
          currentVersion_(std::move(currentVersion)),
          requiredVersion_(std::move(requiredVersion))
    {
    }

    [[nodiscard]] const QString& currentVersion() const { return currentVersion_; }
    [[nodiscard]] const QString& requiredVersion() const { return requiredVersion_; }

    // What screens and logs show.
    [[nodiscard]] QString message() const { return messageFor(currentVersion_, requiredVersion_); }
    [[nodiscard]] QString toString() const
    {
        return QStringLiteral("VersionMismatchException: Current version (%1) is lower than required version (%2). "
                              "Please update the app.")
            .arg(currentVersion_, requiredVersion_);
    }

private:
    static QString messageFor(const QString& current, const QString& required)
    {
        return QStringLiteral("A newer version (%1) is required. Your current version is %2. "
                              "Please download and install the latest version.")
            .arg(required, current);
    }

    QString currentVersion_;
    QString requiredVersion_;
};

}  // namespace orvo
