// Downloads an installer from the update site into the update folder, in one
// attempt, with progress and cooperative cancel. Owns the update folder: only
// plain installer names are requested or written, nothing lands outside it,
// and a failed or cancelled download leaves no partial file. Asynchronous on
// the thread that owns it (the UI thread); its messages go to the console.
#pragma once

#include "app/services/update/update_settings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace orvo {

class DownloadService : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(double)>;
    using IsCancelled = std::function<bool()>;

    // Longest wait without data from the site.
    static constexpr int kTransferTimeoutMs = 1200 * 1000;
    // A stalled transfer still notices a cancel this often.
    static constexpr int kCancelPollMs = 100;

    explicit DownloadService(UpdateSettings settings, QObject* parent = nullptr);

    // The update folder programs use ("update" under the local data folder).
    [[nodiscard]] static QString getUpdateDirectoryPath();
    // This service's folder.
    [[nodiscard]] QString updateDirectoryPath() const;

    // The full path a name is stored under; nothing for a name that is not a
    // plain installer name.
    [[nodiscard]] std::optional<QString> filePathFor(const QString& fileName) const;
    // Whether a regular file of that name lies in the update folder.
    [[nodiscard]] bool fileExistsInUpdateDir(const QString& fileName) const;

    // Fetches base + "/downloads/" + name into the update folder, replacing a
    // file of that name only once the whole file has arrived. `onProgress`
    // gets 0..1 (0.5 per block when the size is not announced); `isCancelled`,
    // when given, is asked at every block and while the transfer stalls.
    // `done(true)` only when the whole file is stored. Callbacks run on this
    // object's thread while `context` lives; a refused name answers false
    // without a request. A Linux package's detached signature (name + ".sig")
    // is fetched after it; the call answers true only when both are stored.
    void downloadFileWithProgress(const QString& fileName, Progress onProgress, IsCancelled isCancelled,
                                  QObject* context, std::function<void(bool)> done);

private:
    // The detached signature's name of a Linux package; empty for the Windows installer.
    [[nodiscard]] QString signatureNameFor(const QString& fileName) const;
    [[nodiscard]] bool isAcceptableName(const QString& fileName) const;
    void downloadOne(const QString& fileName, Progress onProgress, IsCancelled isCancelled, QObject* context,
                     std::function<void(bool)> done);

    UpdateSettings settings_;
    QNetworkAccessManager* network_;
};

}  // namespace orvo
