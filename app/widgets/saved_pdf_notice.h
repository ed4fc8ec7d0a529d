// What every "Save ... as PDF" says once its file is written: "<what>:
// <full path>" with "Open Folder" (the file shown selected in the file
// manager), and the file opened in the desktop's viewer; a missing viewer is
// logged, the message still names where the file is. The message only while
// `page` still exists. UI thread.
#pragma once

#include "app/services/printing/saved_file.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace orvo {

class SavedPdfNotice {
public:
    // `saidBefore` is the text before the path, as "Receipt saved as PDF: ".
    static void announce(QWidget* page, const QString& saidBefore, const QString& path);

    using Saved = std::optional<SavedFile>;
    using Announce = std::function<void(QWidget* page, const SavedFile& file)>;
    // Writes the file on a worker with `write`, which throws or answers nullopt
    // when it could not. Back on the UI thread a failure is logged and, while
    // `page` exists, shown as `failedBefore` and the error; a written file goes
    // to `announce` with the page (null once it is gone). The future ends then,
    // holding the file.
    static QFuture<Saved> saveOnWorker(QWidget* page, std::function<Saved()> write, const QString& failedBefore,
                                       Announce announce);
};

}  // namespace orvo
