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

class QDateEdit;

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeOffersPage(const HrServiceContext& context);

// Asks for an offer's new expiry day, starting at its current one or two
// weeks from today. UI thread; shown modally.
class ExtendOfferDialog : public QDialog {
    Q_OBJECT
public:
    ExtendOfferDialog(const std::optional<sql::DateTime>& current, const QDate& today, QWidget* parent = nullptr);

    [[nodiscard]] sql::DateTime expiry() const;
    [[nodiscard]] QDateEdit* dateField() const { return date_; }

private:
    QDateEdit* date_ = nullptr;
};

}  // namespace orvo
