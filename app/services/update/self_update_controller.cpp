/*
 * Drives an update from file name lookup through download to verification and hand-over, and
 * answers what to show meanwhile. initializeDownload finds the name and goes straight on to
 * downloadUpdate unless the file is already there; installUpdate is a separate step that has the
 * verifier check the file. Flags for the stages decide which calls are accepted and, with
 * fileName_ and errorMessage_, what the title, cards and buttons are. Each step sets its fields
 * before emitting stateChanged, so a listener can read them again at that moment.
 */
#include "app/services/update/self_update_controller.h"

#include "app/core/utf8.h"
#include "app/core/app_logger.h"
#include "app/services/update/download_service.h"
#include "app/services/update/installer_lookup.h"
#include "app/services/update/installer_name.h"
#include "app/services/update/installer_verifier.h"
#include "host/platform/platform.h"

#include <QTimer>

namespace orvo {

namespace {

using utf8::s;

}  // namespace

// The lookup, download and verifier objects are children of this one and are deleted with it.
SelfUpdateController::SelfUpdateController(VersionMismatchException mismatch, UpdateSettings settings,
                                           QObject* parent)
    : QObject(parent), mismatch_(std::move(mismatch)), settings_(settings), lookup_(new InstallerLookup(settings, this)),
      downloads_(new DownloadService(settings, this)), verifier_(new InstallerVerifier(settings.signerCertPath, this)),
      reveal_(&platform::showInFileManager), linuxPackage_(settings.isLinuxPackage())
{
}

QString SelfUpdateController::title() const
{
    if (downloadComplete_) return QStringLiteral("Update Ready");
    if (downloading_) return QStringLiteral("Downloading Update");
    return QStringLiteral("Update Required");
}

QString SelfUpdateController::fileVersion() const
{
    return fileName_ ? InstallerName::extractVersionFromFilename(*fileName_) : QString();
}

QString SelfUpdateController::progressText() const
{
    // Progress is a fraction: 0.345 shows as "34.5%", and zero or below reads as still connecting.
    if (progress_ <= 0) return s(kConnecting);
    return QString::number(progress_ * 100.0, 'f', 1) + QLatin1Char('%');
}

bool SelfUpdateController::showsPreparingCard() const
{
    return !downloading_ && !downloadComplete_ && !errorMessage_ && !cancelled_ && !fileName_;
}

bool SelfUpdateController::showsProgressCard() const { return downloading_; }

bool SelfUpdateController::showsErrorCard() const { return errorMessage_.has_value(); }

bool SelfUpdateController::showsInstallButton() const { return downloadComplete_ && !downloading_; }

// After a cancel the button returns even without a name or with an error set; otherwise it needs a
// known name and no error, because a failure is shown by the error card.
bool SelfUpdateController::showsDownloadButton() const
{
    if (downloadComplete_ || downloading_) return false;
    return cancelled_ || (!errorMessage_ && fileName_);
}

bool SelfUpdateController::showsCancelledNote() const { return cancelled_ && showsDownloadButton(); }

void SelfUpdateController::initializeDownload()
{
    if (lookingUp_) return;
    AppLogger::i(QStringLiteral("Fetching latest version filename..."));
    lookingUp_ = true;
    lookup_->fetchLatestMsiFilenameWithRetry(this, [this](std::optional<QString> name) {
        lookingUp_ = false;
        if (!name || name->isEmpty()) {
            errorMessage_ = lookupFailure();
            emit stateChanged();
            return;
        }
        fileName_ = *name;
        // A file already in the update folder skips the download but not the check: installUpdate
        // verifies it like a fresh one.
        if (downloads_->fileExistsInUpdateDir(*name)) {
            downloadComplete_ = true;
            AppLogger::i(QStringLiteral("Update file already exists: ") + *name);
            emit stateChanged();
            return;
        }
        AppLogger::i(QStringLiteral("Update file not found, starting download: ") + *name);
        emit stateChanged();
        downloadUpdate();
    });
}

QString SelfUpdateController::lookupFailure() const
{
    // A site that cannot be used is said as such: trying later would not help.
    if (!settings_.hasSite())
        return QStringLiteral("Updates cannot be looked up: %1. Please ask your administrator.").arg(settings_.siteProblem());
    // This platform installs the release's Linux package; a site that lists
    // only the Windows installer is told apart from one that lists nothing.
    if (linuxPackage_ && lookup_->listedOnlyOtherInstallers()) return s(kNoLinuxPackage);
    return s(kLookupFailed);
}

void SelfUpdateController::downloadUpdate()
{
    if (!fileName_) {
        errorMessage_ = s(kNoFileName);
        emit stateChanged();
        return;
    }
    if (downloading_) {
        AppLogger::i(QStringLiteral("Download already in progress"));
        return;
    }
    // Replacing the installer while it is checked would hand over a file nobody checked.
    if (installing_) {
        AppLogger::i(QStringLiteral("An install is being prepared; the download is not started"));
        return;
    }
    // State is reset before the first signal so that listeners see no leftover error, cancel or
    // percentage from the previous try.
    downloading_ = true;
    progress_ = 0;
    errorMessage_.reset();
    cancelled_ = false;
    AppLogger::i(QStringLiteral("Downloading update file: ") + *fileName_);
    emit stateChanged();
    emit progressChanged(progress_);

    downloads_->downloadFileWithProgress(
        *fileName_,
        [this](double progress) {
            // Progress that arrives after a cancel is dropped, so the display does not move while
            // the download winds down.
            if (cancelled_) return;
            progress_ = progress;
            emit progressChanged(progress_);
        },
        [this] { return cancelled_; }, this, [this](bool ok) { finishDownload(ok); });
}

void SelfUpdateController::finishDownload(bool ok)
{
    downloading_ = false;
    // Cancel is tested before the result: a download that completes just after the user cancelled
    // still counts as cancelled, with progress 0 and the download button shown again.
    if (cancelled_) {
        progress_ = 0;
        AppLogger::i(QStringLiteral("Download cancelled by user"));
    } else if (ok) {
        AppLogger::i(QStringLiteral("Update file downloaded successfully to: ") + downloads_->updateDirectoryPath());
        downloadComplete_ = true;
        progress_ = 1;
    } else {
        AppLogger::e(QStringLiteral("Failed to download update file"));
        errorMessage_ = s(kDownloadFailed);
    }
    emit progressChanged(progress_);
    emit stateChanged();
}

void SelfUpdateController::retry()
{
    // Without a name there is nothing to download, so the lookup is run again; with one, only the
    // download is repeated.
    if (!fileName_ && !lookingUp_) {
        errorMessage_.reset();
        emit stateChanged();
        initializeDownload();
        return;
    }
    downloadUpdate();
}

void SelfUpdateController::cancelDownload()
{
    if (!downloading_) return;
    // Only raises the flag, which the download can read through the callback it was given.
    // downloading_ stays true until finishDownload runs, so a new download cannot start in
    // between.
    cancelled_ = true;
    AppLogger::i(QStringLiteral("Cancelling download..."));
    emit stateChanged();
}

void SelfUpdateController::installUpdate()
{
    if (!fileName_ || installing_) return;
    if (downloading_) {
        // The file the download is still replacing is not the one to check.
        AppLogger::w(QStringLiteral("Install refused: the update is still downloading"));
        emit installFailed(s(kInstallErrorPrefix) + s(kStillDownloading));
        return;
    }
    const auto path = downloads_->filePathFor(*fileName_);
    if (!path) {
        finishInstall(*fileName_, false, QStringLiteral("the update file name is not a plain installer name"));
        return;
    }
    AppLogger::i(QStringLiteral("Installing update from: ") + *path);
    // Set before the delay so that a second install or a new download is refused during both the
    // wait and the check.
    installing_ = true;
    emit installStarted();
    emit stateChanged();
    QTimer::singleShot(kInstallDelayMs, this, [this, path = *path] {
        verifier_->verify(path, mismatch_.requiredVersion(), this, [this, path](InstallerVerifier::Verdict verdict) {
            finishInstall(path, verdict.accepted, verdict.error);
        });
    });
}

void SelfUpdateController::finishInstall(const QString& path, bool accepted, const QString& error)
{
    installing_ = false;
    if (!accepted) {
        const QString message = s(kInstallErrorPrefix) + error;
        AppLogger::e(message);
        // The verifier deleted the file: offer the download again.
        downloadComplete_ = false;
        // errorMessage_ is not set here, so showsDownloadButton can turn true again while
        // installFailed carries the reason.
        progress_ = 0;
        emit stateChanged();
        emit installFailed(message);
        return;
    }
    const auto outcome = PackageInstaller::afterVerification(path, linuxPackage_, findInstaller_, reveal_);
    emit stateChanged();
    // downloadComplete_ stays true on this path: the file passed its check, so a failed start can
    // be tried again without another download.
    if (!outcome.started) {
        AppLogger::e(s(kInstallErrorPrefix) + outcome.text);
        emit installFailed(s(kInstallErrorPrefix) + outcome.text);
        return;
    }
    emit installLeftToUser(path, outcome.text);
}

}  // namespace orvo

#include "moc_self_update_controller.cpp"
