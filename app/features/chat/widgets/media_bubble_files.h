// Files of picture, video and document messages on this computer: the names
// a sender chose made safe before they touch a path, copies saved into a
// folder without ever replacing a file there (and never executable), the
// kinds of file that run something when opened, and opening through the
// desktop (no shell). Blocking file work: call off the UI thread, except
// the pure name rules.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvo {

struct MediaSaveResult {
    QString path;   // the copy; empty on failure
    QString error;  // why not
    [[nodiscard]] bool ok() const { return !path.isEmpty(); }
};

class MediaBubbleFiles {
public:
    // A name from a sender as one file name: its last element only, path
    // separators and control characters replaced by "_", at most 200
    // characters; "", "." and ".." become "Document".
    [[nodiscard]] static QString safeFileName(const QString& senderName);
    // `name` itself while no file of it is in `folder`, else the stem grows
    // by "_1", then "_2" from the name reached so far: report.pdf,
    // report_1.pdf, report_1_2.pdf.
    [[nodiscard]] static QString nextFreeName(const QString& folder, const QString& name);
    // "orvo_image_2025-03-07_14-05-09.jpg" of the local time.
    [[nodiscard]] static QString savedImageName(const QDateTime& sentAt);
    // "orvo_video_" + (the message id and "_" when given) + ms since the epoch + the source's suffix.
    [[nodiscard]] static QString savedVideoName(const QString& source, qint64 msSinceEpoch, const QString& messageId = {});
    // The user's Downloads folder; empty when the platform names none.
    [[nodiscard]] static QString downloadsFolder();

    // Copies `source` into `folder` under the first free name from `name`
    // (never over a file), readable and writable by the owner and readable
    // by others only, with `modified` as its modification time when given
    // (a failure there is only logged).
    [[nodiscard]] static MediaSaveResult saveCopy(const QString& source, const QString& folder, const QString& name,
                                                  const std::optional<QDateTime>& modified);

    // Whether opening the file could run something (programs, scripts,
    // desktop launchers, installers, an executable bit): ask first.
    [[nodiscard]] static bool runsWhenOpened(const QString& path);
    // The desktop's default application for the file, by URL; false when it refused.
    [[nodiscard]] static bool openWithDesktop(const QString& path);
};

}  // namespace orvo
