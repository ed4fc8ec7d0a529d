// The Offers tab: offers newest first with candidate, salary in the offer's
// own currency, employment type, start and expiry (expired only from the day
// after), searched by candidate, stored type and notes, filtered by status;
// a tap opens the edit dialog, the right-click menu extends, accepts,
// declines or withdraws a pending or extended offer. UI thread; owned by the
// shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace orvo {

class HrDayBox;
class HrRecordPage;

[[nodiscard]] HrRecordPage* makeOffersPage(const HrServiceContext& context);

// Asks for an offer's new expiry day: a read-only box shows the current one
// until a day is picked from a calendar (from today on, opening two weeks
// ahead); without a pick the current expiry stays. UI thread; shown modally.
class ExtendOfferDialog : public QDialog {
    Q_OBJECT
public:
    ExtendOfferDialog(const std::optional<sql::DateTime>& current, const QDate& today, QWidget* parent = nullptr);

    // The picked day's local midnight, else the current expiry (none stays none).
    [[nodiscard]] std::optional<sql::DateTime> expiry() const;
    [[nodiscard]] QLineEdit* dateField() const { return date_; }
    [[nodiscard]] HrDayBox* dayBox() const { return dayBox_; }
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }

private:
    std::optional<sql::DateTime> current_;
    QLineEdit* date_ = nullptr;
    HrDayBox* dayBox_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace orvo
