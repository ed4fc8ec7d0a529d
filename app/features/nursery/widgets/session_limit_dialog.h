// "Session Limit Exceeded": offered when a subscriber has used every session
// of the billing period; a bonus check-in (not counted) or a renewal (a new
// invoice and period, no attendance). Accepted after either succeeded; a
// failure keeps it open with the error. Both options are disabled while one
// runs, so a double tap makes one invoice. An event archived or deleted
// elsewhere takes no bonus check-in, and a subscription cancelled, paused or
// ended elsewhere no renewal (both read again at the tap).
// UI thread; modal over the page.
#pragma once

#include "app/features/recurring/services/session_usage_service.h"

#include <QDateTime>
#include <QDialog>

class QPushButton;

namespace orvo {

class AppDatabase;

class SessionLimitDialog : public QDialog {
public:
    struct Request {
        qint64 subscriptionId = 0;
        qint64 eventId = 0;
        qint64 subjectId = 0;
        QDateTime date;
        SessionUsageInfo usageInfo;
    };

    SessionLimitDialog(AppDatabase& db, Request request, QWidget* parent = nullptr);

    [[nodiscard]] QPushButton* bonusButton() const { return bonus_; }
    [[nodiscard]] QPushButton* renewButton() const { return renew_; }
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }

    void handleBonusSession();
    void handleRenewSubscription();

private:
    [[nodiscard]] QPushButton* option(char16_t icon, const QColor& color, const QString& title,
                                      const QString& description, const char* name);
    // Runs one option with both disabled; true when it succeeded.
    bool run(const std::function<QString()>& action, const QString& errorPrefix);
    // Why the event takes no bonus check-in (archived or deleted), or empty.
    [[nodiscard]] QString bonusRefusal() const;
    // Greys the bonus option, its tooltip saying why.
    void refuseBonus(const QString& reason);
    // Why the subscription takes no renewal (no longer currently active), or empty.
    [[nodiscard]] QString renewRefusal() const;
    void refuseRenew(const QString& reason);

    AppDatabase& db_;
    Request request_;
    QPushButton* bonus_ = nullptr;
    QPushButton* renew_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool running_ = false;
    bool bonusRefused_ = false;
    bool renewRefused_ = false;
};

}  // namespace orvo
