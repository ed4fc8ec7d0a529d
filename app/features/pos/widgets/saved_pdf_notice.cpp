/*
 * Shows a success message naming the saved file, then opens that file whether or not there was a
 * page to show the message on.
 */
#include "app/features/pos/widgets/saved_pdf_notice.h"

#include "app/core/app_logger.h"
#include "app/features/pos/widgets/till_text.h"
#include "app/l10n/bidi_text.h"
#include "app/services/printing/file_opener.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

namespace orvo {

void SavedPdfNotice::announce(QWidget* page, const QString& saidBefore, const QString& path)
{
    if (page) {
        // Isolated after Arabic words, or the path's leading "/" is drawn at the line's far end.
        const QString where = figureInLine(QDir::toNativeSeparators(path), saidBefore.isRightToLeft());
        // The path is captured by value, since the button may be pressed long after announce has
        // returned.
        EnhancedSnackBar::showSuccess(page, saidBefore + where,
                                      tillText("Open Folder", "فتح المجلد"),
                                      [path] { (void)FileOpener::showInFolder(path); });
    }
    // A failed opening goes to the log and leaves the message standing.
    if (!FileOpener::open(path)) AppLogger::w(QStringLiteral("Failed to automatically open PDF: ") + path);
}

}  // namespace orvo
