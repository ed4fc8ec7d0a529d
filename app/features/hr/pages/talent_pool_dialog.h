// Adds or edits a talent pool: name, description and selection criteria.
// Members are never edited here. Closes with true after a save. UI thread;
// shown modally.
#pragma once

#include "app/features/hr/models/talent_pool.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace orvo {

class TalentPoolDialog : public HrFormDialog {
    Q_OBJECT
public:
    TalentPoolDialog(HrServiceContext context, std::optional<TalentPool> pool, QWidget* parent = nullptr);

private:
    QString savePool();

    HrServiceContext context_;
    std::optional<TalentPool> pool_;
    QLineEdit* name_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QPlainTextEdit* criteria_ = nullptr;
};

}  // namespace orvo
