/*
 * Fetches installer files over HTTP and stores each under its final name only once it is complete.
 * A request passes the name, site and folder checks in downloadOne(), then a DownloadJob of its
 * own takes over the reply, writes the blocks and answers through one callback. For a Linux
 * package two such jobs run in sequence, the signature starting only after the package is stored.
 * Refusals are answered from the event loop, so the callback does not run inside the call that
 * asked for the download.
 */
#include "app/services/update/download_service.h"

#include "app/services/update/installer_name.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace orvo {

namespace {

void printTransfer(const QString& line) { qInfo().noquote() << line; }

// One transfer: the reply, the file being written (under a temporary name
// until it is whole) and the cancel poll. Deletes itself when it answers.
class DownloadJob : public QObject {
public:
    DownloadJob(QNetworkReply* reply, QString filePath, DownloadService::Progress onProgress,
                DownloadService::IsCancelled isCancelled, QObject* context, std::function<void(bool)> done,
                QObject* parent)
        : QObject(parent), reply_(reply), filePath_(std::move(filePath)), onProgress_(std::move(onProgress)),
          isCancelled_(std::move(isCancelled)), context_(context), done_(std::move(done))
    {
        // The job adopts the reply, so deleting the job deletes the reply with it.
        reply_->setParent(this);
        connect(reply_, &QNetworkReply::readyRead, this, &DownloadJob::receive);
        connect(reply_, &QNetworkReply::finished, this, &DownloadJob::complete);
        // readyRead does not fire while a transfer stalls, so the timer is what notices a cancel
        // then. Without a cancel callback there is nothing to poll.
        if (isCancelled_) {
            connect(&poll_, &QTimer::timeout, this, [this] {
                if (cancelRequested()) cancel();
            });
            poll_.start(DownloadService::kCancelPollMs);
        }
    }

private:
    // The context is tested first because the callback may use objects that died with it. Once the
    // context is gone the answer is false, and the transfer runs on without reporting.
    [[nodiscard]] bool cancelRequested() const { return context_ && isCancelled_ && isCancelled_(); }
    // A reply that never got an HTTP answer has no such attribute, and toInt() then gives 0.
    [[nodiscard]] int status() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    // Runs for each arriving block and once more from complete(). The status is tested before the
    // file is opened, so an error page leaves nothing on disk.
    void receive()
    {
        if (answered_) return;
        if (cancelRequested()) return cancel();
        if (status() != 200) return refuseStatus(status());
        if (!openFile()) return;
        const QByteArray block = reply_->readAll();
        if (block.isEmpty()) return;
        // A short write counts as a failure as well, as when the disk fills up; otherwise the file
        // would miss bytes in the middle.
        if (file_->write(block) != block.size()) return fail(file_->errorString());
        received_ += block.size();
        const qint64 total = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // With 250 of 1000 bytes received this reports 0.25. A missing length header reads as 0
        // and gives 0.5, and the clamp holds the value at 1.0 if more arrives than was announced.
        report(total > 0 ? std::clamp(double(received_) / double(total), 0.0, 1.0) : 0.5);
    }

    // The order decides what is reported: a cancel comes before a bad status, and a bad status
    // before a network error. Status 0 is let through to the error test, which has the more
    // telling text.
    void complete()
    {
        if (answered_) return;
        if (cancelRequested()) return cancel();
        if (status() != 0 && status() != 200) return refuseStatus(status());
        if (reply_->error() != QNetworkReply::NoError) return fail(reply_->errorString());
        // Takes in bytes that are still buffered when the reply finishes. This call can itself
        // cancel, refuse or fail, so answered_ has to be tested again before going on.
        receive();
        if (answered_ || !openFile()) return;
        const qint64 total = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // A transfer that stops at 900 of 1000 announced bytes fails here instead of being stored.
        // Without an announced length there is nothing to compare with.
        if (total > 0 && received_ != total)
            return fail(QStringLiteral("the transfer ended after %1 of %2 bytes").arg(received_).arg(total));
        // Last chance to cancel: the commit that follows renames the temporary file over the final
        // name.
        if (cancelRequested()) return cancel();
        if (!file_->commit()) return fail(file_->errorString());
        file_.reset();
        report(1.0);
        printTransfer(QStringLiteral("File downloaded successfully to: ") + filePath_);
        answer(true);
    }

    // The body of an error page is not wanted; no file is created.
    void refuseStatus(int code)
    {
        printTransfer(QStringLiteral("Failed to download file: ") + QString::number(code));
        answer(false);
    }

    // The file is written under a temporary name beside the final one and
    // renamed over it only when whole.
    bool openFile()
    {
        // Later blocks find the file already open and go on writing to it.
        if (file_) return true;
        // A link planted under the installer's name must not redirect the write.
        if (QFileInfo(filePath_).isSymLink()) QFile::remove(filePath_);
        file_ = std::make_unique<QSaveFile>(filePath_);
        if (!file_->open(QIODevice::WriteOnly)) {
            // fail() already gives the job's answer, so a caller that gets false just returns.
            fail(file_->errorString());
            return false;
        }
        return true;
    }

    void report(double progress)
    {
        if (context_ && onProgress_) onProgress_(progress);
    }

    void cancel()
    {
        // The partial file goes before the answer, so the callback already finds it gone.
        discardFile();
        printTransfer(QStringLiteral("Download cancelled by user"));
        answer(false);
    }

    void fail(const QString& error)
    {
        discardFile();
        // An error that comes up after a cancel request is logged as a cancel. The answer is false
        // in both cases.
        if (cancelRequested()) {
            printTransfer(QStringLiteral("Download cancelled"));
        } else {
            printTransfer(QStringLiteral("Error downloading file: ") + error);
        }
        answer(false);
    }

    void discardFile()
    {
        if (!file_) return;
        file_->cancelWriting();
        file_.reset();  // removes the temporary file
    }

    void answer(bool ok)
    {
        // Set before anything else: abort() can emit finished at once, and the job stays alive
        // until the event loop deletes it, so late calls must find the flag. Disconnecting the
        // reply keeps that signal from entering complete() again.
        answered_ = true;
        poll_.stop();
        disconnect(reply_, nullptr, this, nullptr);
        // A reply that failed or carries an error status is dropped with the
        // job; aborting it makes the network layer report its error twice.
        if (reply_->isRunning() && reply_->error() == QNetworkReply::NoError && status() == 200) reply_->abort();
        if (context_ && done_) done_(ok);
        // Deletion is deferred because this runs inside a signal of the reply or the timer, both
        // of which are destroyed with the job.
        deleteLater();
    }

    QNetworkReply* reply_;
    QString filePath_;
    DownloadService::Progress onProgress_;
    DownloadService::IsCancelled isCancelled_;
    // Becomes null by itself when the object is destroyed; each callback is tested against it
    // first.
    QPointer<QObject> context_;
    std::function<void(bool)> done_;
    std::unique_ptr<QSaveFile> file_;
    QTimer poll_;
    qint64 received_ = 0;
    bool answered_ = false;
};

}  // namespace

DownloadService::DownloadService(UpdateSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), network_(new QNetworkAccessManager(this))
{
    if (settings_.updateDir.isEmpty()) settings_.updateDir = UpdateSettings::defaultUpdateDir();
}

QString DownloadService::getUpdateDirectoryPath() { return UpdateSettings::defaultUpdateDir(); }

QString DownloadService::updateDirectoryPath() const { return settings_.updateDir; }

// An empty result means that no second file is needed; callers test for that rather than for the
// platform.
QString DownloadService::signatureNameFor(const QString& fileName) const
{
    return settings_.isLinuxPackage() ? fileName + QLatin1String(InstallerName::kSignatureSuffix) : QString();
}

bool DownloadService::isAcceptableName(const QString& fileName) const
{
    // The package's own extension is tried first, then the same one with the signature suffix. For
    // a .deb package, a name ending in .deb.sig passes the second test.
    if (InstallerName::isAcceptable(fileName, settings_.packageExtension)) return true;
    return settings_.isLinuxPackage() &&
           InstallerName::isAcceptable(fileName,
                                       settings_.packageExtension + QLatin1String(InstallerName::kSignatureSuffix));
}

std::optional<QString> DownloadService::filePathFor(const QString& fileName) const
{
    if (!isAcceptableName(fileName)) return std::nullopt;
    const QDir folder(settings_.updateDir);
    const QString path = folder.absoluteFilePath(fileName);
    // Second barrier behind the name check: the file must lie directly in the folder. For a folder
    // /u, a name like sub/x would have the parent /u/sub and be turned down.
    if (QFileInfo(path).absolutePath() != folder.absolutePath()) return std::nullopt;
    return path;
}

bool DownloadService::fileExistsInUpdateDir(const QString& fileName) const
{
    const auto path = filePathFor(fileName);
    if (!path) return false;
    const QFileInfo info(*path);
    // isFile() follows links, so a link to a regular file has to be excluded separately.
    if (!info.isFile() || info.isSymLink()) return false;
    // A Linux package counts as downloaded only with its signature beside it.
    const QString signature = signatureNameFor(fileName);
    if (signature.isEmpty()) return true;
    // Cutting the name off the path leaves the folder with its slash: /u/a.deb less 5 characters
    // is /u/, to which the signature's name is added.
    const QFileInfo signatureInfo(path->chopped(fileName.size()) + signature);
    return signatureInfo.isFile() && !signatureInfo.isSymLink();
}

void DownloadService::downloadFileWithProgress(const QString& fileName, Progress onProgress, IsCancelled isCancelled,
                                               QObject* context, std::function<void(bool)> done)
{
    QPointer<QObject> guard(context);
    if (const QString signature = signatureNameFor(fileName); !signature.isEmpty()) {
        // The package first, then its detached signature; a missing signature
        // leaves neither file behind.
        auto afterPackage = [this, fileName, signature, isCancelled, guard, done](bool ok) {
            if (!ok) return done(false);
            // No progress callback is passed for the signature, so the caller's progress does not
            // start over after the package.
            downloadOne(signature, nullptr, isCancelled, guard, [this, fileName, guard, done](bool signatureOk) {
                if (!signatureOk) {
                    // The package is already under its final name by now, so it has to be removed
                    // here; the job of the signature discards only its own file.
                    if (const auto path = filePathFor(fileName)) QFile::remove(*path);
                }
                if (guard && done) done(signatureOk);
            });
        };
        // isCancelled may be moved here because afterPackage already holds its own copy for the
        // second transfer.
        return downloadOne(fileName, std::move(onProgress), std::move(isCancelled), context, std::move(afterPackage));
    }
    downloadOne(fileName, std::move(onProgress), std::move(isCancelled), context, std::move(done));
}

void DownloadService::downloadOne(const QString& fileName, Progress onProgress, IsCancelled isCancelled,
                                  QObject* context, std::function<void(bool)> done)
{
    QPointer<QObject> guard(context);
    auto refuse = [this, guard, done](const QString& why) {
        printTransfer(QStringLiteral("Error downloading file: ") + why);
        // The zero timer puts the answer off until control is back in the event loop, so callers
        // see the same order as with a real transfer.
        QTimer::singleShot(0, this, [guard, done] {
            if (guard && done) done(false);
        });
    };

    // Tested before the folder is created or a request is built, so a refused name touches neither
    // disk nor network.
    if (!isAcceptableName(fileName))
        return refuse(QStringLiteral("refused the name \"%1\": %2")
                          .arg(fileName, InstallerName::refusalReason(fileName, settings_.packageExtension)
                                             .value_or(QStringLiteral("not a plain name"))));
    const auto path = filePathFor(fileName);
    const QUrl url = settings_.fileUrl(fileName);
    if (!settings_.hasSite()) return refuse(settings_.siteProblem());
    if (!path || !url.isValid()) return refuse(QStringLiteral("no valid address for \"%1\"").arg(fileName));
    // Succeeds too when the folder already exists. It must be there before the job opens its
    // temporary file in it.
    if (!QDir().mkpath(settings_.updateDir))
        return refuse(QStringLiteral("cannot create the folder ") + settings_.updateDir);

    printTransfer(QStringLiteral("Downloading file from: ") + url.toString());
    printTransfer(QStringLiteral("Saving to: ") + settings_.updateDir);
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream"));
    request.setTransferTimeout(kTransferTimeoutMs);
    // Nobody keeps this pointer: the job deletes itself after answering, and as a child of the
    // service it goes with the service if that is destroyed earlier.
    new DownloadJob(network_->get(request), *path, std::move(onProgress), std::move(isCancelled), context,
                    std::move(done), this);
}

}  // namespace orvo

#include "moc_download_service.cpp"
