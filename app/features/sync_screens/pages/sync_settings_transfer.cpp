// The export and import actions of the sync settings page, with their
// confirmation and result dialogs.
#include "app/core/app_logger.h"
#include "app/features/sync_screens/pages/sync_settings_page.h"
#include "app/features/sync_screens/widgets/busy_button.h"
#include "app/features/sync_screens/widgets/sync_screen_look.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/text_look.h"

#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The dialog belongs to the page's window, not to the page, so the page's layout direction is
// copied over by hand; otherwise an Arabic page could open a left-to-right dialog. It deletes
// itself on close: callers must not delete it or keep the pointer.
QDialog* makeDialog(QWidget* parent, const QString& objectName, const QString& title)
{
    auto* dialog = new QDialog(parent->window());
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    dialog->setLayoutDirection(parent->layoutDirection());
    return dialog;
}

// Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one of
// them. With that off, a stray Enter does not confirm an import.
QPushButton* dialogButton(QDialog* dialog, const QString& text, const QString& objectName, bool filled)
{
    auto* button = new QPushButton(text, dialog);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    if (filled) SyncScreenLook::styleFilled(button);
    else SyncScreenLook::styleText(button);
    return button;
}

// The rows the import wrote, new and updated alike: counting only the new
// ones said "Imported 0 records" after a file that changed two products.
QString importedText(qint64 added, qint64 updated, bool english)
{
    // For 2 new and 3 updated rows the total is 5 and the text "Imported 5 records (2 new, 3
    // updated)"; for 1 new and none updated it is "Imported 1 record", as the split would add
    // nothing.
    const qint64 total = added + updated;
    if (english) {
        const QString records = total == 1 ? QStringLiteral("Imported 1 record") : QStringLiteral("Imported %1 records").arg(total);
        return updated == 0 ? records : records + QStringLiteral(" (%1 new, %2 updated)").arg(added).arg(updated);
    }
    // The Arabic text puts the number after a colon, so it needs no separate wording for one
    // record.
    const QString records = QStringLiteral("تم استيراد السجلات: %1").arg(total);
    return updated == 0 ? records : records + QStringLiteral(" (جديدة: %1، محدَّثة: %2)").arg(added).arg(updated);
}

}  // namespace

// Not a plain query: it shows the error itself when there is no transfer. Callers test their busy
// flag first, so a click during a run stays silent.
bool SyncSettingsPage::transferAvailable()
{
    if (options_.transfer) return true;
    EnhancedSnackBar::showError(this, QStringLiteral("Error: ") + tr2("Export and import are not available",
                                                                      "التصدير والاستيراد غير متاحين"));
    return false;
}

// Draws both buttons from their flags and has to be called after either flag changes. The flags
// are independent: a running export does not disable import.
void SyncSettingsPage::renderTransferButtons()
{
    exportButton_->setBusy(exporting_);
    exportButton_->setEnabled(!exporting_);
    importButton_->setBusy(importing_);
    importButton_->setEnabled(!importing_);
}

// Only starts the chain and returns: the format choice, then the export with its progress, then
// exportFinished. Each later step runs in a callback.
void SyncSettingsPage::onExportDatabase()
{
    if (exporting_ || !transferAvailable()) return;
    // The page can be closed while the chooser is open or the export runs. The pointer then turns
    // null and the callbacks skip the page.
    QPointer<SyncSettingsPage> self(this);
    // The chooser's callback holds this share, so the transfer still exists when the choice
    // arrives, even if the page and its options are gone.
    std::shared_ptr<TableTransfer> transfer = options_.transfer;
    transfer->chooseFormat(
        this, tr2("Export Data", "تصدير البيانات"),
        tr2("Choose the format for exporting your database tables:", "اختر تنسيق تصدير جداول قاعدة البيانات:"),
        [self, transfer](std::optional<TransferFormat> format) {
            // No format means the user chose nothing. exporting_ is tested again because it is
            // raised only below, so a second chooser could have been opened and answered before
            // this one.
            if (!format || !self || self->exporting_) return;
            self->exporting_ = true;
            self->renderTransferButtons();
            // Progress that arrives after exportFinished is dropped; it would overwrite the
            // button's restored label.
            auto progress = [self](int done, int total) {
                if (self && self->exporting_) self->showExportProgress(done, total);
            };
            transfer->exportAllTables(*format, progress, [self, format](TransferOutcome<ExportedTables> outcome) {
                // Logged before `self` is tested, so a failure reaches the log even when the page
                // is gone.
                if (outcome.error) AppLogger::e(QStringLiteral("Error exporting database"), *outcome.error);
                if (self) self->exportFinished(*format, outcome);
            });
        });
}

void SyncSettingsPage::showExportProgress(int done, int total)
{
    exportButton_->setLabel(english_ ? QStringLiteral("Exporting %1/%2").arg(done).arg(total)
                                     : QStringLiteral("جارٍ التصدير %1/%2").arg(done).arg(total));
}

void SyncSettingsPage::exportFinished(TransferFormat format, const TransferOutcome<ExportedTables>& outcome)
{
    // showExportProgress has replaced the button's text, so it is put back on success and failure
    // alike.
    exportButton_->setLabel(tr2("Export Data", "تصدير البيانات"));
    if (outcome.error) EnhancedSnackBar::showError(this, QStringLiteral("Error: ") + *outcome.error);
    else showExportSuccess(static_cast<int>(outcome.value.paths.size()), format, outcome.value.directory);
    // Reached at once even on success, because the success dialog is opened without waiting; the
    // button does not stay busy until the user presses OK.
    exporting_ = false;
    renderTransferButtons();
}

void SyncSettingsPage::showExportSuccess(int count, TransferFormat format, const QString& directory)
{
    const ThemeData& theme = AppTheme::current();
    QDialog* dialog = makeDialog(this, QStringLiteral("exportSuccessDialog"), tr2("Success", "نجاح"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(SyncScreenLook::iconLabel(SyncIcons::checkCircle, theme.colors.success, 24, dialog));
    auto* title = new QLabel(dialog->windowTitle(), dialog);
    TextLook::apply(title, 18, QFont::DemiBold, theme.scheme.onSurface);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    const QString name = transferFormatName(format);
    auto* text = new QLabel(english_ ? QStringLiteral("Successfully exported %1 database tables to %2 files.").arg(count).arg(name)
                                     : QStringLiteral("تم تصدير %1 جداول قاعدة البيانات إلى ملفات %2 بنجاح.").arg(count).arg(name),
                            dialog);
    text->setObjectName(QStringLiteral("exportSummary"));
    text->setWordWrap(true);
    TextLook::apply(text, 14, QFont::Normal, theme.scheme.onSurface);
    column->addWidget(text);
    auto* savedTo = new QLabel(tr2("Files saved to:", "تم حفظ الملفات في:"), dialog);
    TextLook::apply(savedTo, 14, QFont::DemiBold, theme.scheme.onSurface);
    column->addWidget(savedTo);
    auto* path = new QLabel(directory, dialog);
    path->setObjectName(QStringLiteral("exportDirectory"));
    path->setWordWrap(true);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A path reads left to right even on an Arabic page, where the inherited direction could move
    // its separators around.
    path->setLayoutDirection(Qt::LeftToRight);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(12);
    path->setFont(mono);
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.08);
    path->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,%4);border-radius:6px;padding:8px")
                            .arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alphaF()));
    column->addWidget(path);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* ok = dialogButton(dialog, tr2("OK", "حسناً"), QStringLiteral("okButton"), true);
    actions->addWidget(ok);
    column->addLayout(actions);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->resize(460, dialog->sizeHint().height());
    // open() returns immediately, unlike exec(), so no nested event loop runs inside
    // exportFinished. The dialog frees itself when closed.
    dialog->open();
}

// Like the export, but with a confirmation between the format choice and the work. importing_ is
// raised only after the user accepts, so cancelling at either step leaves nothing to undo.
void SyncSettingsPage::onImportDatabase()
{
    if (importing_ || !transferAvailable()) return;
    QPointer<SyncSettingsPage> self(this);
    std::shared_ptr<TableTransfer> transfer = options_.transfer;
    transfer->chooseFormat(
        this, tr2("Import Data", "استيراد البيانات"),
        tr2("Choose the format of files you want to import:", "اختر تنسيق الملفات التي تريد استيرادها:"),
        [self, transfer](std::optional<TransferFormat> format) {
            if (!format || !self) return;
            self->confirmImport(*format, [self, transfer, format] {
                // This is the last point before the work starts, so the busy test belongs here:
                // the flag may have changed while the chooser and the confirmation were open.
                if (!self || self->importing_) return;
                self->importing_ = true;
                self->renderTransferButtons();
                transfer->importFromFiles(self, *format, [self, format](TransferOutcome<ImportCounts> outcome) {
                    // As with the export, the log entry does not depend on the page still being
                    // there.
                    if (outcome.error) AppLogger::e(QStringLiteral("Error importing database"), *outcome.error);
                    if (self) self->importFinished(*format, outcome);
                });
            });
        });
}

// Returns before the user has answered. `accepted` runs only for the Import button; Cancel, Escape
// and closing the window reject the dialog, and nothing is called.
void SyncSettingsPage::confirmImport(TransferFormat format, std::function<void()> accepted)
{
    const ThemeData& theme = AppTheme::current();
    const QString name = transferFormatName(format);
    QDialog* dialog = makeDialog(this, QStringLiteral("importConfirmDialog"), tr2("Import Data", "استيراد البيانات"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto* title = new QLabel(dialog->windowTitle(), dialog);
    TextLook::apply(title, 18, QFont::DemiBold, theme.scheme.onSurface);
    column->addWidget(title);
    // The import merges: a product already here is updated, a contact already
    // here is kept, and only the other rows become new records.
    auto* text = new QLabel(english_ ? QStringLiteral("This will import %1 files for contacts and products only. Products "
                                                      "already here (found by id, barcode or name) are updated and contacts "
                                                      "already here are kept; other rows become new records. Continue?")
                                           .arg(name)
                                     : QStringLiteral("سيتم استيراد ملفات %1 لجهات الاتصال والمنتجات فقط. تُحدَّث المنتجات "
                                                      "الموجودة (بالمعرّف أو الباركود أو الاسم) وتبقى جهات الاتصال الموجودة "
                                                      "كما هي؛ وتُضاف الصفوف الأخرى سجلات جديدة. متابعة؟")
                                           .arg(name),
                            dialog);
    text->setObjectName(QStringLiteral("importQuestion"));
    text->setWordWrap(true);
    TextLook::apply(text, 14, QFont::Normal, theme.scheme.onSurface);
    column->addWidget(text);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* cancel = dialogButton(dialog, tr2("Cancel", "إلغاء"), QStringLiteral("cancelButton"), false);
    QPushButton* import = dialogButton(dialog, tr2("Import", "استيراد"), QStringLiteral("importButton"), true);
    actions->addWidget(cancel);
    actions->addWidget(import);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(import, &QPushButton::clicked, dialog, &QDialog::accept);
    // The page is the receiver, so the connection ends with it: if the page is destroyed while the
    // dialog is open, accepting does nothing.
    connect(dialog, &QDialog::accepted, this, std::move(accepted));
    dialog->resize(460, dialog->sizeHint().height());
    dialog->open();
}

// Tells three results apart: an error, no counts at all, and counts to add up. Each shows its own
// message, and all of them end by lowering the flag and freeing the button.
void SyncSettingsPage::importFinished(TransferFormat format, const TransferOutcome<ImportCounts>& outcome)
{
    if (outcome.error) {
        EnhancedSnackBar::showError(this, QStringLiteral("Error: ") + *outcome.error);
    } else if (outcome.value.isEmpty()) {
        const QString name = transferFormatName(format);
        EnhancedSnackBar::showWarning(this, english_ ? QStringLiteral("No %1 files were selected or imported").arg(name)
                                                     : QStringLiteral("لم يتم تحديد أو استيراد ملفات %1").arg(name));
    } else {
        // Adds up over the tables, with a missing key counting as 0. Contacts with 2 imported and
        // products with 1 imported and 3 updated give 3 and 3, shown as "Imported 6 records (3
        // new, 3 updated)".
        qint64 added = 0;
        qint64 updated = 0;
        for (const QVariantMap& counts : outcome.value) {
            added += counts.value(QStringLiteral("imported"), 0).toLongLong();
            updated += counts.value(QStringLiteral("updated"), 0).toLongLong();
        }
        EnhancedSnackBar::showSuccess(this, importedText(added, updated, english_));
    }
    importing_ = false;
    renderTransferButtons();
}

}  // namespace orvo
