/*
 * Offers two ways past a used-up session limit: a check-in that is not counted, or a renewal that
 * creates an invoice. Each option has a refusal check that returns an empty text when it may go
 * ahead; it is asked when the dialog is built and again on the click, and a refusal disables that
 * option for good. What passes goes to run, which blocks a second start, turns exceptions into an
 * error message and closes the dialog on success. The flags running_, bonusRefused_ and
 * renewRefused_ together decide which buttons can be used.
 */
#include "app/features/nursery/widgets/session_limit_dialog.h"
#include "app/features/nursery/widgets/dialog_parts.h"

#include "app/data/app_database.h"
#include "app/core/app_logger.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "app/features/recurring/services/subscription_service.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The English text on an English program, the Arabic one otherwise.
QString limitWords(const char* english, const char* arabic)
{
    // Decoded as UTF-8 because the Arabic literals are not Latin-1. The language is looked up on
    // each call, so a message made later follows the language of that moment.
    return QString::fromUtf8(AppLocalizations::of().localeName() == QLatin1String("en") ? english : arabic);
}

}  // namespace

SessionLimitDialog::SessionLimitDialog(AppDatabase& db, Request request, QWidget* parent)
    : QDialog(parent), db_(db), request_(std::move(request))
{
    setWindowTitle(limitWords("Session Limit Exceeded", "تم تجاوز حد الجلسات"));
    setMinimumWidth(420);
    const AppColors& colors = appColors();
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* icon = glyphLabel(this, MaterialIcons::warning, colors.error, 24);
    auto* title = new QLabel(limitWords("Session Limit Exceeded", "تم تجاوز حد الجلسات"), this);
    TextLook::apply(title, 18, QFont::Bold, colors.error);
    header->addWidget(icon);
    header->addWidget(title, 1);
    column->addLayout(header);

    // The limit is filled in after the language is picked, so both texts must keep their %1.
    auto* body = new QLabel(limitWords("This subscriber has used all %1 sessions for the current billing period.",
                                "استنفد هذا المشترك جميع الجلسات (%1) لفترة الفوترة الحالية.")
                                .arg(request_.usageInfo.sessionLimit),
                            this);
    body->setObjectName(QStringLiteral("body"));
    body->setWordWrap(true);
    column->addWidget(body);
    auto* choose = new QLabel(limitWords("Choose an option:", "اختر أحد الخيارات:"), this);
    TextLook::apply(choose, 13, QFont::DemiBold, colors.textStrong);
    column->addWidget(choose);
    bonus_ = option(0xe838, colors.info, limitWords("Bonus Session", "جلسة إضافية"),
                    limitWords("Allow this check-in without counting against the session limit",
                        "السماح بتسجيل الحضور هذا دون احتسابه من حد الجلسات"),
                    "bonusOption");
    renew_ = option(0xe5d5, colors.success, limitWords("Renew Subscription", "تجديد الاشتراك"),
                    limitWords("Create a new invoice and start a fresh billing period", "إنشاء فاتورة جديدة وبدء فترة فوترة جديدة"),
                    "renewOption");
    column->addWidget(bonus_);
    column->addWidget(renew_);
    connect(bonus_, &QPushButton::clicked, this, [this] { handleBonusSession(); });
    connect(renew_, &QPushButton::clicked, this, [this] { handleRenewSubscription(); });

    auto* actions = new QHBoxLayout;
    cancel_ = new QPushButton(limitWords("Cancel", "إلغاء"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    actions->addStretch();
    actions->addWidget(cancel_);
    column->addLayout(actions);
    // Asked only now because refusing touches the option buttons and moves the focus to Cancel, so
    // all three must exist. An option that cannot work is then disabled from the start.
    if (const QString refusal = bonusRefusal(); !refusal.isEmpty()) refuseBonus(refusal);
    if (const QString refusal = renewRefusal(); !refusal.isEmpty()) refuseRenew(refusal);
    // Both options spend something (a session, an invoice): the keys open on
    // Cancel, so a Return pressed by habit after Check In spends nothing.
    cancel_->setDefault(true);
    cancel_->setFocus();
}

QPushButton* SessionLimitDialog::option(char16_t icon, const QColor& color, const QString& title,
                                        const QString& description, const char* name)
{
    // Title and description share one button label, split by a line break, so the whole block is
    // clickable.
    auto* button = new QPushButton(title + QLatin1Char('\n') + description, this);
    button->setObjectName(QLatin1String(name));
    button->setIcon(MaterialIcons::icon(icon, color, 24));
    button->setIconSize(QSize(24, 24));
    // The text in a shade of the option's tone that reads on its tint (the
    // success green on its own tint was 2.4:1); a refused option in the
    // secondary text colour, so it reads as unavailable.
    const QColor tint(color.red(), color.green(), color.blue(), 26);
    // The tint is mostly transparent (alpha 26 of 255, about a tenth), so text colours are chosen
    // against the tint laid over the dialog's background and not against the tint alone.
    const QColor ground = toneOver(tint, AppTheme::current().components.dialog.background);
    // Tint and border are written with their alpha; a plain name() would drop it and paint them
    // solid. The border uses the same tone at alpha 77, about 30 percent.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px; color: %1; background: %2; "
                                         "border: 1px solid %3; border-radius: 8px; }"
                                         "QPushButton:disabled { color: %4; }")
                              .arg(readableTone(color, ground).name(), tint.name(QColor::HexArgb),
                                   QColor(color.red(), color.green(), color.blue(), 77).name(QColor::HexArgb),
                                   readableTone(appColors().textSecondary, ground).name()));
    return button;
}

// Runs one option's action to its end, on the calling thread. The action returns the success text
// or throws; true means that it succeeded and the dialog was accepted.
bool SessionLimitDialog::run(const std::function<QString()>& action, const QString& errorPrefix)
{
    // Disabling the buttons stops clicks, and this flag also stops a second call that comes in
    // while the action is still running.
    if (running_) return false;
    running_ = true;
    bonus_->setEnabled(false);
    renew_->setEnabled(false);
    // Watches for the dialog being destroyed during the action. After that no member may be
    // touched, so the check below comes before running_ is reset.
    QPointer<SessionLimitDialog> self(this);
    QString success;
    QString failure;
    try {
        success = action();
    } catch (const std::exception& error) {
        failure = errorPrefix + QString::fromUtf8(error.what());
    }
    if (!self) return false;
    running_ = false;
    if (!failure.isEmpty()) {
        // After a failure the user may try again, but an option refused earlier stays disabled.
        bonus_->setEnabled(!bonusRefused_);
        renew_->setEnabled(!renewRefused_);
        EnhancedSnackBar::showError(this, failure);
        return false;
    }
    // Fetched before closing: the success message belongs on the window that remains, and the
    // dialog itself serves only when it has no parent.
    QWidget* host = parentWidget();
    accept();
    // The message is handed the connection's whenDurable() result along with the text, so success
    // is not announced straight after the action returns.
    EnhancedSnackBar::showSuccessOnceDurable(host ? host : this, db_.connection().whenDurable(), success);
    return true;
}

QString SessionLimitDialog::bonusRefusal() const
{
    // Read now: the event may have been archived elsewhere (another window, a
    // sync run) while this dialog was open.
    const std::optional<AttendanceEvent> event = AttendanceEventService(db_).getEventById(request_.eventId);
    // A missing row and a row with deletedAt set get different texts, since only the archived
    // event can be restored.
    if (!event)
        return limitWords("This event has been deleted. Attendance can no longer be taken for it.",
                          "تم حذف هذه الفعالية. لم يعد من الممكن تسجيل الحضور لها.");
    if (event->deletedAt)
        return limitWords("This event has been archived. Restore it to take attendance.",
                          "تمت أرشفة هذه الفعالية. استعدها لتسجيل الحضور.");
    return {};
}

void SessionLimitDialog::refuseBonus(const QString& reason)
{
    // Nothing here clears the flag again, and run consults it when it re-enables the buttons after
    // a failure.
    bonusRefused_ = true;
    bonus_->setEnabled(false);
    bonus_->setToolTip(reason);
    // Disabling a focused button makes Qt move the focus on, possibly to the other option; Cancel
    // takes it so that a stray key press spends nothing.
    if (cancel_) cancel_->setFocus();
}

void SessionLimitDialog::handleBonusSession()
{
    // Covers calls that do not come from an enabled button.
    if (running_ || bonusRefused_) return;
    // A renewal makes no attendance, so it stays offered for an archived event.
    if (const QString refusal = bonusRefusal(); !refusal.isEmpty()) {
        refuseBonus(refusal);
        EnhancedSnackBar::showError(this, refusal);
        return;
    }
    // The lambda is called before run returns, so capturing `this` needs no guard of its own.
    run(
        [this] {
            GenericAttendanceService(db_).checkInWithBonusSession(request_.eventId, request_.subjectId, request_.date);
            return limitWords("Bonus session check-in successful", "تم تسجيل الحضور بجلسة إضافية بنجاح");
        },
        limitWords("Error checking in: ", "خطأ في تسجيل الحضور: "));
}

QString SessionLimitDialog::renewRefusal() const
{
    // Read now: another device's sync may have cancelled, paused or ended it
    // while this dialog was open; a renewal would bill a subscription that
    // no longer runs.
    for (const Subscription& s : SubscriptionService(db_).getAllSubscriptions())
        if (s.id == request_.subscriptionId && s.isCurrentlyActive() && !s.pausedAt) return {};
    // Reached when no subscription has the requested id, or when the one that has it is inactive
    // or paused; one text covers all these cases.
    return limitWords("This subscription is no longer active: it was cancelled, paused or ended elsewhere.",
                      "لم يعد هذا الاشتراك نشطاً: تم إلغاؤه أو إيقافه مؤقتاً أو انتهى في مكان آخر.");
}

void SessionLimitDialog::refuseRenew(const QString& reason)
{
    // Kept apart from bonusRefused_, so a subscription that ended does not take the bonus session
    // away.
    renewRefused_ = true;
    renew_->setEnabled(false);
    renew_->setToolTip(reason);
    if (cancel_) cancel_->setFocus();
}

void SessionLimitDialog::handleRenewSubscription()
{
    if (running_ || renewRefused_) return;
    // Asked before run, so a refusal disables the option permanently, whereas an error inside the
    // action leaves it open for another try.
    if (const QString refusal = renewRefusal(); !refusal.isEmpty()) {
        refuseRenew(refusal);
        EnhancedSnackBar::showError(this, refusal);
        return;
    }
    run(
        [this] {
            // If the renewal throws, the text below is never made and run shows the error with the
            // prefix instead.
            const qint64 invoice = SubscriptionService(db_).renewSubscription(request_.subscriptionId);
            return limitWords("Subscription renewed. New invoice #%1 created.", "تم تجديد الاشتراك. تم إنشاء الفاتورة رقم %1.").arg(invoice);
        },
        limitWords("Error renewing subscription: ", "خطأ في تجديد الاشتراك: "));
}

}  // namespace orvo
