// Adds an offer, or edits one: the application (neither hired nor rejected;
// an edited offer's own fixed), the salary as typed with its currency (an
// unreadable amount is refused under the field), employment type, start and
// expiry days (optional, each picked from a calendar from today on, with a
// clear button) and notes. An edit stores what it
// shows, nothing else. Closes with true after a save. UI thread; shown
// modally.
#pragma once

#include "app/features/hr/models/recruiting_records.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_day_box.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace orvo {

class OfferDialog : public HrFormDialog {
    Q_OBJECT
public:
    OfferDialog(HrServiceContext context, std::optional<Offer> offer, QWidget* parent = nullptr);

    // The typed salary (Arabic-Indic digits read as their Western ones),
    // none for blank; `ok` turns false for text that is not a plain number
    // ("50,000", "-1", "1e5") or not below kSalaryLimit.
    [[nodiscard]] static std::optional<double> salaryFromText(const QString& text, bool* ok);
    static constexpr double kSalaryLimit = 1e12;

    [[nodiscard]] HrChoiceField* applicationField() const { return application_; }
    [[nodiscard]] QLineEdit* salaryField() const { return salary_; }
    [[nodiscard]] HrChoiceField* currencyField() const { return currency_; }
    [[nodiscard]] HrChoiceField* typeField() const { return type_; }
    [[nodiscard]] QLineEdit* startField() const { return start_; }
    [[nodiscard]] QLineEdit* expiresField() const { return expires_; }
    // Both day boxes ask through `pick` in place of the calendar (tests).
    void setPickDay(const HrDayBox::PickDay& pick)
    {
        startBox_->setPickDay(pick);
        expiresBox_->setPickDay(pick);
    }
    [[nodiscard]] QPlainTextEdit* notesField() const { return notes_; }

private:
    QString saveOffer();

    HrServiceContext context_;
    std::optional<Offer> offer_;
    HrChoiceField* application_ = nullptr;
    QLineEdit* salary_ = nullptr;
    HrChoiceField* currency_ = nullptr;
    HrChoiceField* type_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* expires_ = nullptr;
    HrDayBox* startBox_ = nullptr;
    HrDayBox* expiresBox_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
};

}  // namespace orvo
