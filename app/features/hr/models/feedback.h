// One piece of feedback an employee received ("feedback"): what it says, its
// type and category, when, and who gave it unless it was given anonymously.
// Personal: shown, never logged. Read only; a value; any thread.
#pragma once

#include "app/data/tables/people_performance_tables.h"

#include <QString>

#include <optional>

namespace orvo {

struct Feedback {
    QString id;
    QString employeeId;
    // Empty for anonymous feedback, so no screen can name or search the giver.
    QString giverId;
    QString feedbackType;
    std::optional<QString> category;
    QString content;
    bool isAnonymous = false;
    bool isPublic = false;
    sql::DateTime createdAt;

    [[nodiscard]] static Feedback fromData(const db::FeedbackData& row)
    {
        return Feedback{row.id,       row.employeeId, row.isAnonymous ? QString() : row.giverId,
                        row.feedbackType, row.category, row.content, row.isAnonymous, row.isPublic, row.createdAt};
    }
};

}  // namespace orvo
