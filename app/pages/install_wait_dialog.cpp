/*
 * Shows one modal wait dialog while an install step runs and swaps it for a snackbar when the step
 * ends. open() replaces whatever stands, and failed() and leftToUser() both go through close()
 * before they tell the outcome.
 */
#include "app/pages/install_wait_dialog.h"

#include "app/pages/busy_spinner.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>

namespace orvo {

namespace {
// Set on close: a reject still queued then must not show the dialog again.
constexpr char kClosed[] = "installWaitClosed";
}  // namespace

QDialog* InstallWait::dialog() const
{
    return dialog_;
}

void InstallWait::open(QWidget* view, const QString& objectName, const QString& text,
                       std::function<bool()> installing)
{
    close();
    auto* dialog = new QDialog(view, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setObjectName(objectName);
    dialog->setModal(true);
    auto* row = new QHBoxLayout(dialog);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(16);
    row->addWidget(new BusySpinner(28, dialog));
    auto* label = new QLabel(text, dialog);
    label->setProperty("role", QStringLiteral("dialogContent"));
    row->addWidget(label);
    // Escape does not dismiss it: only the end of the install step closes it.
    QObject::connect(dialog, &QDialog::rejected, dialog, [dialog, installing = std::move(installing)] {
        // A reject hides the dialog first, so while installing() still answers true it is shown
        // again at once.
        if (!dialog->property(kClosed).toBool() && installing()) dialog->show();
    });
    dialog_ = dialog;
    dialog->open();
}

void InstallWait::close()
{
    if (!dialog_) return;
    QDialog* closing = dialog_;
    // Cleared before the dialog is hidden, so dialog() already answers null to code that runs
    // during the hide.
    dialog_ = nullptr;
    closing->setProperty(kClosed, true);
    closing->hide();
    // Deleted from the event loop, since close() may run inside one of the dialog's own signals.
    closing->deleteLater();
}

void InstallWait::failed(QWidget* view, const QString& message)
{
    close();
    EnhancedSnackBar::showError(view, message);
}

void InstallWait::leftToUser(QWidget* view, const QString& message)
{
    close();
    EnhancedSnackBar::showSuccess(view, message, {}, {}, EnhancedSnackBar::Duration(10000));
}

}  // namespace orvo
