// What the version-mismatch screen shows and what its buttons do: the
// installer look-up, the download with progress and cancel, and the install
// step. Installing verifies the file (signature and version); a Linux package
// (".deb") is then handed to the system's package installer, a Windows
// installer is shown in the file manager. Lives on the UI thread, owned by the
// screen; answers that arrive after it is gone are dropped.
#pragma once

#include "app/core/version_mismatch_exception.h"
#include "app/services/update/package_installer.h"
#include "app/services/update/update_settings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvo {

class DownloadService;
class InstallerLookup;
class InstallerVerifier;

class SelfUpdateController : public QObject {
    Q_OBJECT
public:
    // The screen's texts, as they stand.
    static constexpr char kLookupFailed[] = "Could not find the latest version file. Please try again later.";
    static constexpr char kNoLinuxPackage[] =
        "The update site offers no Linux package (.deb) of this release. Please try again later or ask your "
        "administrator.";
    static constexpr char kNoFileName[] = "No filename available for download";
    static constexpr char kDownloadFailed[] = "Failed to download update. Please try again.";
    static constexpr char kDownloadErrorPrefix[] = "Error downloading update: ";
    static constexpr char kInstallErrorPrefix[] = "Error installing update: ";
    static constexpr char kStillDownloading[] = "the update is still downloading; install it once the download has finished";
    static constexpr char kPreparingInstall[] = "Preparing to install update...";
    static constexpr char kPreparingDownload[] = "Preparing download...";
    static constexpr char kDownloadCancelled[] = "Download cancelled";
    static constexpr char kConnecting[] = "Connecting...";
    // Pause between showing the install dialog and checking the file.
    static constexpr int kInstallDelayMs = 500;

    SelfUpdateController(VersionMismatchException mismatch, UpdateSettings settings, QObject* parent = nullptr);

    // Shows the verified installer to the user; platform::showInFileManager
    // unless a test hands in its own.
    void setFileRevealer(std::function<bool(const QString&)> reveal) { reveal_ = std::move(reveal); }
    // How a verified Linux package finds its package installer (pkexec, else
    // xdg-open); the executable search path unless a test hands in its own.
    void setInstallerFinder(PackageInstaller::Finder find) { findInstaller_ = std::move(find); }

    [[nodiscard]] const VersionMismatchException& mismatch() const { return mismatch_; }
    [[nodiscard]] const std::optional<QString>& fileName() const { return fileName_; }
    [[nodiscard]] bool downloading() const { return downloading_; }
    [[nodiscard]] double progress() const { return progress_; }
    [[nodiscard]] bool downloadComplete() const { return downloadComplete_; }
    [[nodiscard]] const std::optional<QString>& errorMessage() const { return errorMessage_; }
    [[nodiscard]] bool cancelled() const { return cancelled_; }
    [[nodiscard]] bool lookingUp() const { return lookingUp_; }
    [[nodiscard]] bool installing() const { return installing_; }

    // What the screen derives from the state.
    [[nodiscard]] QString title() const;             // "Update Ready", "Downloading Update", "Update Required"
    [[nodiscard]] QString fileVersion() const;       // version in the file name; empty while unknown
    [[nodiscard]] QString progressText() const;      // "42.5%", or "Connecting..." at 0
    [[nodiscard]] bool showsPreparingCard() const;   // spinner with "Preparing download..."
    [[nodiscard]] bool showsProgressCard() const;    // progress and the Cancel button
    [[nodiscard]] bool showsErrorCard() const;       // error message and Retry Download
    [[nodiscard]] bool showsInstallButton() const;   // Install Update and the sign-out Cancel
    [[nodiscard]] bool showsDownloadButton() const;  // Download Update
    [[nodiscard]] bool showsCancelledNote() const;   // "Download cancelled" under it

    // Looks up the newest installer, then downloads it unless it is already
    // in the update folder. Run once when the screen opens.
    void initializeDownload();
    // Download Update: downloads the installer found by the look-up.
    void downloadUpdate();
    // Retry Download: repeats the look-up when it found nothing, else the download.
    void retry();
    // Cancel during a download; takes effect within a moment and removes the partial file.
    void cancelDownload();
    // Install Update: verifies the downloaded installer, then shows it.
    void installUpdate();

    [[nodiscard]] DownloadService& downloads() { return *downloads_; }
    [[nodiscard]] InstallerVerifier& verifier() { return *verifier_; }

signals:
    void stateChanged();
    void progressChanged(double progress);
    // Open the dialog that cannot be dismissed: spinner and kPreparingInstall.
    void installStarted();
    // Close the dialog; show `message` ("Error installing update: ...") in a red snackbar.
    void installFailed(const QString& message);
    // Close the dialog; the verified installer at `filePath` was handed to
    // the package installer (a Linux package) or shown in the file manager,
    // and `message` tells the user what happened and what is left to do.
    void installLeftToUser(const QString& filePath, const QString& message);

private:
    // Why the look-up found no installer, as the screen says it.
    [[nodiscard]] QString lookupFailure() const;
    void finishDownload(bool ok);
    void finishInstall(const QString& path, bool accepted, const QString& error);

    VersionMismatchException mismatch_;
    UpdateSettings settings_;
    InstallerLookup* lookup_;
    DownloadService* downloads_;
    InstallerVerifier* verifier_;
    std::function<bool(const QString&)> reveal_;
    PackageInstaller::Finder findInstaller_ = &PackageInstaller::findOnPath;
    bool linuxPackage_ = false;

    std::optional<QString> fileName_;
    bool downloading_ = false;
    double progress_ = 0;
    bool downloadComplete_ = false;
    std::optional<QString> errorMessage_;
    bool cancelled_ = false;
    bool lookingUp_ = false;
    bool installing_ = false;
};

}  // namespace orvo
