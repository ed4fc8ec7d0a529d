/*
 * Walks the user through format, columns and, for pictures, a confirmation, then exports; each
 * step is started by the callback of the one before, so the UI thread is never held waiting for an
 * answer. The choices travel as arguments from step to step, with the format as an int that run()
 * casts back to FileFormat. The only state kept between steps is exporting_, which is true from
 * run() until its callback ends. An answer of "no" at one of the steps simply starts nothing
 * further, so there is nothing to undo.
 */
#include "app/features/table_export/widgets/warehouse_stock_export_flow.h"

#include "app/core/app_logger.h"
#include "app/features/table_export/services/unified_import_export_service.h"
#include "app/features/table_export/widgets/export_field_selection_dialog.h"
#include "app/features/table_export/widgets/format_selection_dialog.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QMessageBox>
#include <QPushButton>

namespace orvo {

WarehouseStockExportFlow::WarehouseStockExportFlow(QWidget* page, bool arabic)
    : QObject(page), page_(page), arabic_(arabic)
{
}

QString WarehouseStockExportFlow::tr2(const char* english, const char* arabic) const
{
    // Both literals are read as UTF-8, which the Arabic text needs to come out right.
    return QString::fromUtf8(arabic_ ? arabic : english);
}

void WarehouseStockExportFlow::start()
{
    // While an export runs, a second start is ignored; without a page there is nothing to hang the
    // dialog on.
    if (exporting_ || !page_) return;
    // The answer may come after the flow was destroyed; the QPointer is null by then, where a
    // captured `this` would dangle.
    QPointer<WarehouseStockExportFlow> self(this);
    showFormatSelectionDialog(page_, tr2("Export Warehouse Stock", "تصدير مخزون المستودع"),
                              tr2("Choose the format for exporting your database tables:",
                                  "اختر تنسيق تصدير جداول قاعدة البيانات:"),
                              [self](std::optional<FileFormat> format) {
                                  // No format means no further step; exporting_ has not been set
                                  // yet, so nothing needs resetting.
                                  if (self && format) self->askColumns(static_cast<int>(*format));
                              });
}

void WarehouseStockExportFlow::askColumns(int format)
{
    QPointer<WarehouseStockExportFlow> self(this);
    showExportFieldSelectionDialog(page_, StockFieldCatalogue::groups(), StockFieldCatalogue::requiredKeys(),
                                   tr2("Select Fields to Export", "تحديد حقول التصدير"), arabic_,
                                   [self, format](std::optional<QSet<QString>> keys) {
                                       // An empty selection ends the flow just as a missing one
                                       // does.
                                       if (!self || !self->page_ || !keys || keys->isEmpty()) return;
                                       self->confirmImages(format, *keys);
                                   });
}

void WarehouseStockExportFlow::confirmImages(int format, const QSet<QString>& keys)
{
    // Only a selection with the "image" key is asked about; others go straight to the export.
    if (!keys.contains(QStringLiteral("image"))) {
        run(format, keys);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, tr2("Image Export Warning", "تحذير تصدير الصور"),
                                tr2("Exporting images will significantly increase file size. Images are encoded as "
                                    "base64. Continue?",
                                    "سيؤدي تصدير الصور إلى زيادة حجم الملف بشكل كبير. يتم ترميز الصور بتنسيق base64. "
                                    "هل تريد المتابعة؟"),
                                QMessageBox::NoButton, page_->window());
    box->setObjectName(QStringLiteral("imageExportWarning"));
    // open() returns at once, so the box lives on the heap and is freed when it closes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setLayoutDirection(arabic_ ? Qt::RightToLeft : Qt::LeftToRight);
    box->addButton(tr2("Cancel", "إلغاء"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("imageCancel"));
    QPushButton* go = box->addButton(tr2("Continue", "متابعة"), QMessageBox::AcceptRole);
    go->setObjectName(QStringLiteral("imageContinue"));
    QPointer<WarehouseStockExportFlow> self(this);
    // The clicked button is compared by pointer with Continue, so any other button leaves the
    // export unstarted.
    connect(box, &QMessageBox::buttonClicked, this, [self, go, format, keys](QAbstractButton* clicked) {
        if (self && self->page_ && clicked == go) self->run(format, keys);
    });
    box->open();
}

void WarehouseStockExportFlow::run(int format, const QSet<QString>& keys)
{
    // Set before the worker is asked, so that start() already refuses another run.
    setExporting(true);
    QPointer<WarehouseStockExportFlow> self(this);
    UnifiedImportExportService::exportProductsStockWithFieldsAsync(
        static_cast<FileFormat>(format), keys, this, [self](std::optional<ExportRun> run, QString error) {
            if (!self || !self->page_) return;
            // A missing run means failure, and `error` then goes to both the log and the message.
            if (!run) {
                AppLogger::e(QStringLiteral("Error exporting stock"), error);
                EnhancedSnackBar::showError(self->page_, self->tr2("Failed to export warehouse stock: ",
                                                                   "فشل تصدير مخزون المستودع: ") + error,
                                            EnhancedSnackBar::Duration(3000));
            } else {
                // value(0) gives an empty path when the list has no entry, where indexing would go
                // out of range.
                const QString path = run->paths.value(0);
                UnifiedImportExportService::openFolderAndSelectFile(path);
                EnhancedSnackBar::showSuccess(self->page_, self->tr2("Warehouse stock exported successfully to: ",
                                                                     "تم تصدير مخزون المستودع بنجاح إلى: ") + path,
                                              QStringLiteral("Open Folder"),
                                              [path] { UnifiedImportExportService::openFolderAndSelectFile(path); },
                                              // Stays until dismissed or used: the path is the message.
                                              std::chrono::hours(24));
            }
            // Reached after success and failure alike, so the page can offer the export again.
            self->setExporting(false);
        });
}

void WarehouseStockExportFlow::setExporting(bool exporting)
{
    // Stored before the callback, so a listener that asks isExporting() gets the new state.
    exporting_ = exporting;
    // Calling an unset std::function would throw.
    if (exportingChanged) exportingChanged(exporting);
}

}  // namespace orvo
