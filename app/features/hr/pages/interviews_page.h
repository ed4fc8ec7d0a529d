// The Interviews tab: interviews latest first with candidate, date and time,
// type, interviewer, place and stars, searched by names, place and stored
// type, filtered by status; a tap opens the edit dialog, the right-click menu
// completes (feedback and an optional rating) or cancels a scheduled one.
// UI thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

#include <QDialog>

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeInterviewsPage(const HrServiceContext& context);

// Asks for an interview's feedback and a rating of one to five stars;
// "Complete" is enabled while the feedback holds more than blanks. UI
// thread; shown modally.
class CompleteInterviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit CompleteInterviewDialog(QWidget* parent = nullptr);

    [[nodiscard]] std::optional<int> rating() const { return rating_; }
    [[nodiscard]] QString feedback() const;
    [[nodiscard]] QPlainTextEdit* feedbackField() const { return feedback_; }
    [[nodiscard]] QPushButton* completeButton() const { return complete_; }
    void setRating(int stars);

private:
    std::optional<int> rating_;
    QList<QPushButton*> stars_;
    QPlainTextEdit* feedback_ = nullptr;
    QPushButton* complete_ = nullptr;
};

}  // namespace orvo
