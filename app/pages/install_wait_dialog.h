// The dialog that stands while a downloaded update installer is checked: a
// spinner and one line of text. It cannot be dismissed: a reject while
// `installing` still answers true shows it again; only closing ends it.
// UI thread.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace orvo {

// Opens the dialog (modal) over `parent` and answers it.
[[nodiscard]] QDialog* openInstallWaitDialog(QWidget* parent, const QString& objectName, const QString& text,
                                             std::function<bool()> installing);
// Hides the dialog, deletes it later and clears `dialog`; nothing when it is already null.
void closeInstallWaitDialog(QPointer<QDialog>& dialog);

}  // namespace orvo
