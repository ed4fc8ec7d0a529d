// The modal choice between a workbook and CSV files, "Excel (.xlsx)" chosen
// when it opens. The caller passes the title and subtitle in the active
// language; its own texts follow the active language too. UI thread.
#pragma once

#include "app/features/table_export/services/table_sink.h"

#include <QDialog>

#include <functional>
#include <optional>

class QPushButton;

namespace orvo {

class FormatSelectionDialog : public QDialog {
public:
    FormatSelectionDialog(QWidget* parent, const QString& title, const QString& subtitle);

    [[nodiscard]] FileFormat selectedFormat() const { return selectedFormat_; }
    void select(FileFormat format);

private:
    QPushButton* makeCard(FileFormat format, const QString& title, const QString& line, const QString& accent);
    void renderCards();

    FileFormat selectedFormat_ = FileFormat::excel;
    QPushButton* excelCard_ = nullptr;
    QPushButton* csvCard_ = nullptr;
};

// Opens the dialog over `context` (window modal); `chosen` gets the format,
// or nothing after "Cancel" or a dismissal.
void showFormatSelectionDialog(QWidget* context, const QString& title, const QString& subtitle,
                               std::function<void(std::optional<FileFormat>)> chosen);

}  // namespace orvo
