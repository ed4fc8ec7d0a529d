// The home frame's own update check: asks the update site for the newest
// installer, compares its version with the running program's, downloads a
// newer one into the update folder in the background and hands it over once
// it verifies. The look-up, the download and the verification are the
// self-update's own (InstallerLookup, DownloadService, InstallerVerifier).
// UI thread; owned by the home frame, so answers that arrive after it is gone
// are dropped. It holds state and says what to show; widgets show it.
#pragma once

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

class UpdateCheckController : public QObject {
    Q_OBJECT
public:
    // Status texts.
    static constexpr char kChecking[] = "Checking...";
    static constexpr char kUpdateAvailable[] = "Update Available";
    static constexpr char kUpToDate[] = "Up to Date";
    static constexpr char kCurrentVersion[] = "Current Version";
    static constexpr char kCheckFailed[] = "Version Check Failed";
    static constexpr char kDownloading[] = "Downloading...";
    static constexpr char kDownloadingArabic[] = "جاري التحميل...";
    static constexpr char kReady[] = "Update Ready";
    static constexpr char kReadyArabic[] = "التحديث جاهز";
    // A download that failed, or an installer that did not verify (and was
    // removed): the button offers the check again.
    static constexpr char kFailed[] = "Update Failed";

    // Messages for the snackbar.
    static constexpr char kLatestVersion[] = "You are on the latest version";
    static constexpr char kNoInternet[] = "No internet — could not check for update";
    // No usable update site: checking again would not help (%1 says why).
    static constexpr char kSiteNotUsable[] = "Updates cannot be looked up: %1. Please ask your administrator.";
    static constexpr char kSiteNotUsableArabic[] = "تعذّر البحث عن التحديثات: %1. يرجى مراجعة المسؤول.";
    static constexpr char kDownloadFailedEnglish[] = "Failed to download update";
    static constexpr char kDownloadFailedArabic[] = "فشل في تحميل التحديث";
    // A downloaded (or found) installer that did not verify; it is removed.
    static constexpr char kNotVerifiedEnglish[] = "The downloaded update could not be verified: ";
    static constexpr char kNotVerifiedArabic[] = "تعذّر التحقق من التحديث الذي تم تحميله: ";
    static constexpr char kInstallErrorEnglish[] = "Error installing update: ";
    static constexpr char kInstallErrorArabic[] = "خطأ في تثبيت التحديث: ";
    // An install asked for while a download runs.
    static constexpr char kStillDownloading[] = "the update is still downloading; install it once the download has finished";
    static constexpr char kStillDownloadingArabic[] = "ما زال التحديث قيد التحميل؛ ثبّته بعد انتهاء التحميل";
    static constexpr char kNoLinuxPackage[] = "The update site offers no Linux package (.deb) of this release";
    static constexpr char kFallbackVersion[] = "1.0.0";
    static constexpr int kNoticeMs = 4000;
    // Pause between showing the install dialog and checking the file.
    static constexpr int kInstallDelayMs = 500;

    enum class State { none, checking, updateAvailable, upToDate, currentVersion, checkFailed, downloading, ready, failed };
    enum class Notice { success, error };

    // `runningVersion`: the program's version text; empty reads as "1.0.0".
    UpdateCheckController(UpdateSettings settings, QString runningVersion, QObject* parent = nullptr);

    // "Update Available", "Up to Date", "Current Version" or, when a part of
    // either version is not a decimal number, "Version Check Failed".
    [[nodiscard]] static QString compareVersions(const QString& current, const QString& latest);

    // Shows the verified installer to the user; platform::showInFileManager
    // unless a test hands in its own.
    void setFileRevealer(std::function<bool(const QString&)> reveal) { reveal_ = std::move(reveal); }
    // How a verified Linux package finds its package installer (pkexec, else
    // xdg-open); the executable search path unless a test hands in its own.
    void setInstallerFinder(PackageInstaller::Finder find) { findInstaller_ = std::move(find); }

    [[nodiscard]] const std::optional<QString>& status() const { return status_; }
    [[nodiscard]] State state() const { return stateOf(status_); }
    [[nodiscard]] static State stateOf(const std::optional<QString>& status);
    [[nodiscard]] const std::optional<QString>& latestInstallerFileName() const { return latestFileName_; }
    [[nodiscard]] bool isDownloading() const { return downloading_; }
    [[nodiscard]] double downloadProgress() const { return progress_; }
    [[nodiscard]] bool installing() const { return installing_; }
    // Whether a check (automatic or manual) is still under way.
    [[nodiscard]] bool checking() const { return checksRunning_ > 0; }
    [[nodiscard]] const QString& runningVersion() const { return runningVersion_; }
    // Whether a verified update goes to the system's package installer (a
    // Linux package) rather than to the file manager.
    [[nodiscard]] bool installsLinuxPackage() const { return linuxPackage_; }

    // The automatic check when the home frame is created: not awaited, and a
    // site that does not answer changes nothing.
    void start();
    // "Check for Update" of the profile menu; nothing while a download runs.
    void manualCheck();
    // "Install Now": verifies the downloaded installer, then shows it.
    void installUpdate();
    // The ready button's click: asks for the card again.
    void showCard() { emit cardRequested(); }

    [[nodiscard]] DownloadService& downloads() { return *downloads_; }
    [[nodiscard]] InstallerVerifier& verifier() { return *verifier_; }

signals:
    void stateChanged();
    void progressChanged(double progress);
    // Show the update card (an installer lies ready in the update folder).
    void cardRequested();
    // Show `text` in a snackbar.
    void notice(Notice kind, const QString& text);
    // Open the dialog that cannot be dismissed: spinner and "Preparing to install update...".
    void installStarted();
    // Close the dialog; show `message` in a red snackbar.
    void installFailed(const QString& message);
    // Close the dialog; the verified installer at `filePath` was handed to
    // the package installer (a Linux package) or shown in the file manager,
    // and `message` tells the user what happened and what is left to do.
    void installLeftToUser(const QString& filePath, const QString& message);

private:
    void fetchVersionContent(std::function<void()> done);
    void checkAndDownloadUpdate(std::function<void()> done);
    void downloadUpdateFile(std::function<void()> done);
    // Checks the installer in the update folder before anything offers it:
    // `readyStatus` and the card when it verifies, else kFailed and a notice;
    // `ended` runs first, then `done`.
    void verifyBeforeOffering(const QString& readyStatus, bool arabic, std::function<void()> ended,
                              std::function<void()> done);
    void refuseUnverified(const QString& error, bool arabic);
    void finishInstall(const QString& path, bool accepted, const QString& error);
    void setStatus(std::optional<QString> status);

    InstallerLookup* lookup_;
    DownloadService* downloads_;
    InstallerVerifier* verifier_;
    std::function<bool(const QString&)> reveal_;
    PackageInstaller::Finder findInstaller_ = &PackageInstaller::findOnPath;
    bool linuxPackage_ = false;
    QString runningVersion_;

    std::optional<QString> status_;
    std::optional<QString> latestFileName_;
    bool downloading_ = false;
    double progress_ = 0;
    bool installing_ = false;
    int checksRunning_ = 0;
    bool noPackageFound_ = false;  // the last look-up found no release file
    QString siteProblem_;          // why the configured site cannot be used; empty when it can
    QString siteProblemArabic_;    // the same, for an Arabic page
};

}  // namespace orvo
