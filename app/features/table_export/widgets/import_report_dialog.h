// The report shown after an import: per picked file what was imported, the
// products updated (each row with what it changed) or left as they were, the
// refused rows with their numbers and reasons, and the files passed over or
// refused with the reason. UI thread.
#pragma once

#include "app/features/table_export/services/import_result.h"

#include <QDialog>
#include <QList>

class QVBoxLayout;

namespace orvo {

class ImportReportDialog : public QDialog {
public:
    // Refused rows listed per file before "and N more".
    static constexpr int shownRefusedRows = 50;

    ImportReportDialog(QWidget* parent, const QList<ImportFileReport>& files, bool arabic);

    // The summary line of one file, as shown under its name.
    [[nodiscard]] static QString summary(const ImportFileReport& file, bool arabic);

private:
    QWidget* buildFile(const ImportFileReport& file, QWidget* parent) const;
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;

    bool arabic_;
};

}  // namespace orvo
