/*
 * Runs an update check as a chain of callbacks: reach the site, look up the installer name,
 * compare versions, then find or download the file and verify it before it is offered. A
 * completion callback travels down the chain, so a check counts as running until its last stage
 * has ended. The status text is the state itself, and stateOf turns it back into an enum value.
 * The flags downloading_ and installing_ keep a download and an install off the same file. An
 * install verifies the file again before handing it over.
 */
#include "app/services/update/update_check_controller.h"

#include "app/core/utf8.h"
#include "app/core/app_logger.h"
#include "app/l10n/app_localizations.h"
#include "app/services/update/download_service.h"
#include "app/services/update/installer_lookup.h"
#include "app/services/update/installer_name.h"
#include "app/services/update/installer_verifier.h"
#include "host/platform/platform.h"

#include <QStringList>
#include <QTimer>

#include <memory>

namespace orvo {

namespace {

using utf8::s;

bool arabicActive() { return AppLocalizations::of().localeName() == QLatin1String("ar"); }

// Each part of a version as a number; nothing when a part is not one.
std::optional<QList<qulonglong>> versionParts(const QString& version)
{
    // An empty part makes the whole version unreadable, so "", "1..2" and "1.2." all give nothing.
    QList<qulonglong> parts;
    for (const QString& part : version.split(QLatin1Char('.'))) {
        if (part.isEmpty()) return std::nullopt;
        // Checked by hand because toULongLong alone would also take a sign or surrounding spaces,
        // as in "+1".
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        // With digits alone left, the conversion can fail only when the part is too large for 64
        // bits.
        bool ok = false;
        const qulonglong value = part.toULongLong(&ok);
        if (!ok) return std::nullopt;
        parts << value;
    }
    return parts;
}

}  // namespace

// `settings` is copied, not moved, because later initializers still read it. The site problem is
// worked out once here in both languages, since the page's language may change before manualCheck
// shows it. The three services are children of this object and are deleted with it.
UpdateCheckController::UpdateCheckController(UpdateSettings settings, QString runningVersion, QObject* parent)
    : QObject(parent), lookup_(new InstallerLookup(settings, this)), downloads_(new DownloadService(settings, this)),
      verifier_(new InstallerVerifier(settings.signerCertPath, this)), reveal_(&platform::showInFileManager),
      linuxPackage_(settings.isLinuxPackage()),
      runningVersion_(runningVersion.isEmpty() ? s(kFallbackVersion) : std::move(runningVersion)),
      siteProblem_(settings.siteProblem()), siteProblemArabic_(settings.siteProblem(true))
{
}

QString UpdateCheckController::compareVersions(const QString& current, const QString& latest)
{
    // Parts compare as numbers, not as text: for "1.9.0" against "1.10.0" the second parts are 9
    // and 10, so an update is available, where a text comparison would say the opposite.
    auto a = versionParts(current);
    auto b = versionParts(latest);
    if (!a || !b) {
        AppLogger::e(QStringLiteral("Error comparing versions"),
                     QStringLiteral("not a version of decimal numbers: \"%1\" or \"%2\"").arg(current, latest));
        return s(kCheckFailed);
    }
    while (a->size() < b->size()) a->append(0);
    while (b->size() < a->size()) b->append(0);
    // Both lists are now equally long: "1.2" against "1.2.0" has become 1.2.0 on both sides and is
    // up to date. The first part that differs decides, and later parts no longer count.
    for (qsizetype i = 0; i < a->size(); ++i) {
        if (b->at(i) > a->at(i)) return s(kUpdateAvailable);
        if (a->at(i) > b->at(i)) return s(kCurrentVersion);
    }
    return s(kUpToDate);
}

// The texts must stay distinct from each other, and a new status text needs its own branch here,
// or it will show as checking.
UpdateCheckController::State UpdateCheckController::stateOf(const std::optional<QString>& status)
{
    if (!status) return State::none;
    const QString& text = *status;
    if (text == s(kChecking)) return State::checking;
    if (text == s(kUpdateAvailable)) return State::updateAvailable;
    if (text == s(kUpToDate)) return State::upToDate;
    if (text == s(kCurrentVersion)) return State::currentVersion;
    if (text == s(kCheckFailed)) return State::checkFailed;
    // Both languages' texts count as the state.
    if (text == s(kDownloading) || text == s(kDownloadingArabic)) return State::downloading;
    if (text == s(kReady) || text == s(kReadyArabic)) return State::ready;
    if (text == s(kFailed)) return State::failed;
    return State::checking;  // any other text shows as unknown, like "Checking..."
}

// Setting the text already shown emits nothing, so a caller that changed something else the
// widgets read has to emit stateChanged itself.
void UpdateCheckController::setStatus(std::optional<QString> status)
{
    if (status_ == status) return;
    status_ = std::move(status);
    emit stateChanged();
}

void UpdateCheckController::start()
{
    // Nobody waits for this check, so the callback is empty. With the site out of reach the status
    // stays unset and only the log tells of it.
    fetchVersionContent([] {});
}

void UpdateCheckController::fetchVersionContent(std::function<void()> done)
{
    // A count, not a flag: a manual check holds one of its own around this one, and an automatic
    // check may run at the same time.
    ++checksRunning_;
    // Each way out of the look-up below must end in `finish` or pass it on, otherwise checking()
    // would stay true. The count drops before `done` runs, so `done` sees it without this check.
    auto finish = [this, done = std::move(done)] {
        --checksRunning_;
        done();
    };
    lookup_->testConnection(this, [this, finish](bool reachable) {
        if (!reachable) {
            AppLogger::w(QStringLiteral("Cannot connect to VPS server"));
            return finish();
        }
        lookup_->fetchLatestMsiFilenameWithRetry(this, [this, finish](std::optional<QString> name) {
            // Kept for manualCheck, which reads it afterwards to explain why nothing was found.
            noPackageFound_ = !name || name->trimmed().isEmpty();
            if (noPackageFound_) return finish();
            // Only a bare file name: it becomes a path in the update folder.
            if (name->contains(QLatin1Char('/')) || name->contains(QLatin1Char('\\')) ||
                name->contains(QLatin1Char(':'))) {
                AppLogger::w(QStringLiteral("Installer name refused: ") + *name);
                // latestFileName_ and the status keep the values of the check before.
                return finish();
            }
            // Stored before setStatus, whose signal may lead a widget to read the name.
            latestFileName_ = name->trimmed();
            // If this gives no decimal version, compareVersions answers "Version Check Failed" and
            // nothing is downloaded.
            const QString latest = InstallerName::extractVersionFromFilename(*latestFileName_);
            const QString status = compareVersions(runningVersion_, latest);
            AppLogger::d(QStringLiteral("Update check: file %1, version %2, running %3: %4")
                             .arg(*latestFileName_, latest, runningVersion_, status));
            setStatus(status);
            // `finish` goes along, so the check stays counted through the download and the
            // verification.
            if (status == s(kUpdateAvailable)) return checkAndDownloadUpdate(finish);
            finish();
        });
    });
}

void UpdateCheckController::checkAndDownloadUpdate(std::function<void()> done)
{
    if (!latestFileName_ || latestFileName_->isEmpty()) {
        AppLogger::w(QStringLiteral("No filename available for download"));
        return done();
    }
    // An installer left by an earlier run is used again instead of being downloaded a second time.
    if (downloads_->fileExistsInUpdateDir(*latestFileName_)) {
        AppLogger::i(QStringLiteral("Update file already exists: ") + *latestFileName_);
        // A file found in the folder is checked like a fresh download.
        return verifyBeforeOffering(s(kReady), arabicActive(), [] {}, std::move(done));
    }
    AppLogger::i(QStringLiteral("Update file not found, downloading: ") + *latestFileName_);
    downloadUpdateFile(std::move(done));
}

void UpdateCheckController::downloadUpdateFile(std::function<void()> done)
{
    if (!latestFileName_) {
        AppLogger::w(QStringLiteral("No filename available for download"));
        return done();
    }
    // The caller's check ends here at once, while the running download goes on and reports for
    // itself.
    if (downloading_) {
        AppLogger::i(QStringLiteral("Download already in progress"));
        return done();
    }
    // Replacing the installer while it is checked would hand over a file nobody checked.
    if (installing_) {
        AppLogger::i(QStringLiteral("An install is being prepared; the download waits for the next check"));
        return done();
    }
    // Read once, so the closing messages match the language the download began in, even if it is
    // switched meanwhile.
    const bool arabic = arabicActive();
    // Set before the status signal, so a listener that asks isDownloading() already gets true.
    downloading_ = true;
    progress_ = 0;
    setStatus(s(arabic ? kDownloadingArabic : kDownloading));
    emit progressChanged(progress_);
    AppLogger::i(QStringLiteral("Auto-downloading update file: ") + *latestFileName_);
    downloads_->downloadFileWithProgress(
        *latestFileName_,
        [this](double progress) {
            progress_ = progress;
            emit progressChanged(progress_);
        },
        {}, this, [this, arabic, done = std::move(done)](bool ok) {
            if (ok) {
                AppLogger::i(QStringLiteral("Update file downloaded successfully to: ") +
                             downloads_->updateDirectoryPath());
                // Still "downloading" until the file verified: nothing may
                // replace or install it meanwhile.
                return verifyBeforeOffering(
                    s(arabic ? kReadyArabic : kReady), arabic, [this] { downloading_ = false; }, std::move(done));
            }
            downloading_ = false;
            AppLogger::e(QStringLiteral("Failed to download update file"));
            // Not left "downloading": that would refuse every later check
            // until the program restarts.
            progress_ = 0;
            setStatus(s(kFailed));
            emit notice(Notice::error, s(arabic ? kDownloadFailedArabic : kDownloadFailedEnglish));
            emit progressChanged(progress_);
            emit stateChanged();
            done();
        });
}

void UpdateCheckController::verifyBeforeOffering(const QString& readyStatus, bool arabic,
                                                 std::function<void()> ended, std::function<void()> done)
{
    // No path means the name was refused, so there is nothing to verify and the offer ends as a
    // failure.
    const auto path = downloads_->filePathFor(*latestFileName_);
    if (!path) {
        ended();
        refuseUnverified(QStringLiteral("the update file name is not a plain installer name"), arabic);
        return done();
    }
    // An installer older than the running program is refused too.
    verifier_->verify(*path, runningVersion_, this,
                      [this, readyStatus, arabic, ended = std::move(ended),
                       done = std::move(done)](InstallerVerifier::Verdict verdict) {
                          // Must run before the status and the card: after a download it clears
                          // downloading_, and installUpdate would refuse a click on the card while
                          // that is still set.
                          ended();
                          if (verdict.accepted) {
                              setStatus(readyStatus);
                              emit cardRequested();
                          } else {
                              refuseUnverified(verdict.error, arabic);
                          }
                          done();
                      });
}

// Leaves downloading_ alone; the callers have already run `ended`.
void UpdateCheckController::refuseUnverified(const QString& error, bool arabic)
{
    // The verifier removed the file; nothing is offered to install.
    AppLogger::e(QStringLiteral("Downloaded update refused"), error);
    progress_ = 0;
    setStatus(s(kFailed));
    emit progressChanged(progress_);
    emit notice(Notice::error, s(arabic ? kNotVerifiedArabic : kNotVerifiedEnglish) + error);
}

void UpdateCheckController::manualCheck()
{
    // Both tests count: an overlapping check can set "Update Available" while a download runs, and
    // then only the flag still tells of it.
    if (state() == State::downloading || downloading_) return;
    if (!siteProblem_.isEmpty()) {
        // Not a network fault: the deployment names no usable site.
        setStatus(s(kCheckFailed));
        // Said in the page's language, unlike the two network messages below.
        emit notice(Notice::error, arabicActive() ? s(kSiteNotUsableArabic).arg(siteProblemArabic_)
                                                  : s(kSiteNotUsable).arg(siteProblem_));
        return;
    }
    // Saved because "Checking..." overwrites it. If "Update Ready" was shown and the check then
    // finds no installer name, "Update Ready" comes back.
    const std::optional<QString> before = status_;
    setStatus(s(kChecking));
    // Counted from here because fetchVersionContent adds its own only after the first answer. The
    // count goes 1, 2, 1, 0, so checking() has no gap in between.
    ++checksRunning_;
    lookup_->testConnection(this, [this, before](bool reachable) {
        if (!reachable) {
            --checksRunning_;
            setStatus(s(kCheckFailed));
            emit notice(Notice::error, s(kNoInternet));
            return;
        }
        // This tests the connection once more, as the automatic check uses the same path. A
        // failure at that second test gives no network notice; the callback restores the old
        // status.
        fetchVersionContent([this, before] {
            --checksRunning_;
            // A check that ended before comparing (no installer name, the site
            // gone meanwhile) shows what was shown before it.
            if (state() == State::checking) {
                setStatus(before);
                // Asked for, the check says why nothing came of it.
                if (noPackageFound_ && linuxPackage_) emit notice(Notice::error, s(kNoLinuxPackage));
            }
            // A program ahead of the site counts as the latest too: 2.1 running against 2.0
            // offered gives "Current Version".
            if (state() == State::upToDate || state() == State::currentVersion)
                emit notice(Notice::success, s(kLatestVersion));
        });
    });
}

void UpdateCheckController::installUpdate()
{
    if (!latestFileName_ || installing_) return;
    if (downloading_) {
        // The file the download is still replacing is not the one to check.
        AppLogger::w(QStringLiteral("Install refused: the update is still downloading"));
        // installStarted has not been emitted on this path, so receivers must accept installFailed
        // with no dialog open.
        emit installFailed(s(arabicActive() ? kInstallErrorArabic : kInstallErrorEnglish) +
                           s(arabicActive() ? kStillDownloadingArabic : kStillDownloading));
        return;
    }
    // The file is verified again even though it was when offered, so the verdict is about the file
    // as it lies there now.
    const auto path = downloads_->filePathFor(*latestFileName_);
    if (!path) {
        finishInstall(*latestFileName_, false, QStringLiteral("the update file name is not a plain installer name"));
        return;
    }
    AppLogger::i(QStringLiteral("Installing update from: ") + *path);
    // Set before the pause, so that during it a second click does nothing and downloadUpdateFile
    // will not replace the file.
    installing_ = true;
    emit installStarted();
    // The path is copied, so a look-up that changes latestFileName_ during the pause does not
    // change which file is installed. With `this` as context the timer does not fire once the
    // controller is gone.
    QTimer::singleShot(kInstallDelayMs, this, [this, path = *path] {
        // An installer older than the running program is refused too.
        verifier_->verify(path, runningVersion_, this, [this, path](InstallerVerifier::Verdict verdict) {
            finishInstall(path, verdict.accepted, verdict.error);
        });
    });
}

void UpdateCheckController::finishInstall(const QString& path, bool accepted, const QString& error)
{
    // Cleared before any signal, so a listener may start another install straight away.
    installing_ = false;
    if (!accepted) {
        AppLogger::e(QStringLiteral("Error installing update"), error);
        // The verifier removed the file: the ready state would offer a file
        // that is gone.
        setStatus(s(kFailed));
        emit installFailed(s(arabicActive() ? kInstallErrorArabic : kInstallErrorEnglish) + error);
        return;
    }
    const auto outcome = PackageInstaller::afterVerification(path, linuxPackage_, findInstaller_, reveal_);
    // The file did verify, so unlike above the status is kept and the install can be asked for
    // again.
    if (!outcome.started) {
        AppLogger::e(QStringLiteral("Error installing update"), outcome.text);
        emit installFailed(s(arabicActive() ? kInstallErrorArabic : kInstallErrorEnglish) + outcome.text);
        return;
    }
    emit installLeftToUser(path, outcome.text);
}

}  // namespace orvo

#include "moc_update_check_controller.cpp"
