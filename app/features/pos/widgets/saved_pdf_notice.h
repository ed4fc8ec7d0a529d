// What every "Save ... as PDF" says once its file is written: "<what>:
// <full path>" with "Open Folder" (the file shown selected in the file
// manager), and the file opened in the desktop's viewer; a missing viewer is
// logged, the message still names where the file is. The message only while
// `page` still exists. UI thread.
#pragma once

#include <QString>

class QWidget;

namespace orvo {

class SavedPdfNotice {
public:
    // `saidBefore` is the text before the path, as "Receipt saved as PDF: ".
    static void announce(QWidget* page, const QString& saidBefore, const QString& path);
};

}  // namespace orvo
