// Schedules an interview, or edits one: the application (screening and
// interview ones; an edited interview's own listed first and fixed), the
// interviewer, type, day, time (picked, 10:00 tomorrow by default) and
// place. An edit stores what it shows, nothing else. Closes with true after
// a save. UI thread; shown modally.
#pragma once

#include "app/features/hr/models/recruiting_records.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <QTime>

#include <functional>
#include <optional>

class QDateEdit;
class QLineEdit;

namespace orvo {

class InterviewDialog : public HrFormDialog {
    Q_OBJECT
public:
    InterviewDialog(HrServiceContext context, std::optional<Interview> interview, QWidget* parent = nullptr);

    // The chosen day at the chosen time, seconds zero.
    [[nodiscard]] sql::DateTime combinedDateTime() const;
    [[nodiscard]] HrChoiceField* applicationField() const { return application_; }
    [[nodiscard]] HrChoiceField* interviewerField() const { return interviewer_; }
    [[nodiscard]] HrChoiceField* typeField() const { return type_; }
    [[nodiscard]] QDateEdit* dateField() const { return date_; }
    // The time's box: the chosen time of day, changed through the picker.
    [[nodiscard]] QLineEdit* timeField() const { return time_; }
    // Asks for a time of day starting at `initial`; none when dismissed. A
    // small time dialog unless a test sets another.
    using PickTime = std::function<std::optional<QTime>(QWidget* parent, QTime initial)>;
    void setPickTime(PickTime pick) { pickTime_ = std::move(pick); }
    // What a click on the time's box does; dismissing keeps the time.
    void selectTime();
    [[nodiscard]] QLineEdit* locationField() const { return location_; }

private:
    QString saveInterview();
    void setTime(QTime time);
    bool eventFilter(QObject* watched, QEvent* event) override;

    HrServiceContext context_;
    std::optional<Interview> interview_;
    HrChoiceField* application_ = nullptr;
    HrChoiceField* interviewer_ = nullptr;
    HrChoiceField* type_ = nullptr;
    QDateEdit* date_ = nullptr;
    QLineEdit* time_ = nullptr;
    QTime timeOfDay_{10, 0};
    PickTime pickTime_;
    QLineEdit* location_ = nullptr;
};

}  // namespace orvo
