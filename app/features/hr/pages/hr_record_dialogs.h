// The add and the edit of a record family through one dialog, made as
// `Dialog(context, record or none, parent)` with a `successMessage()`: its
// message when the dialog is accepted, none when it is cancelled.
#pragma once

#include "app/features/hr/pages/hr_record_family.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QDialog>

#include <optional>
#include <type_traits>

namespace orvo {

template <class Dialog, class Record>
std::optional<QString> runRecordDialog(const HrServiceContext& context, std::optional<Record> record, QWidget* parent)
{
    Dialog dialog(context, std::move(record), parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.successMessage();
}

// A card's edit opens `Dialog` on the record `read` finds in the row; with
// `adds`, the empty view's button opens it on a new one.
enum class RecordDialogAdds { no, yes };

template <class Dialog, class Read>
void openRecordsIn(HrRecordFamily& family, const HrServiceContext& context, Read read,
                   RecordDialogAdds adds = RecordDialogAdds::yes)
{
    using Record = std::decay_t<std::invoke_result_t<Read, const QVariant&>>;
    if (adds == RecordDialogAdds::yes)
        family.emptyAction = [context](QWidget* parent) {
            return runRecordDialog<Dialog, Record>(context, std::nullopt, parent);
        };
    family.edit = [context, read](QWidget* parent, const QVariant& row) {
        return runRecordDialog<Dialog, Record>(context, read(row), parent);
    };
}

}  // namespace orvo
