/*
 * Puts the program's notices on screen as cards, at most one at a time. The public show functions
 * choose colour, icon and duration, then hand over to showSnackBar, which swaps out the card held
 * in cardOnScreen(), enters the new one in the signed-in user's session and starts its time. A
 * success that depends on the disk waits for a future first and turns into an error if that future
 * failed. The card on screen is shared state without a lock, so calls belong on the UI thread.
 */
#include "app/widgets/enhanced_snack_bar.h"

#include "app/core/app_logger.h"
#include "app/core/user_session.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/notification_card.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace orvo {

namespace {

QPointer<NotificationCard>& cardOnScreen()
{
    // A QPointer turns null by itself when the card is destroyed, for instance together with its
    // window, so current() never hands out a dangling pointer. The reference returned lets
    // showSnackBar assign to this one slot.
    static QPointer<NotificationCard> card;
    return card;
}

// The cards shown while a user was signed in, kept as a part of that user's
// session: ending the session (sign-out, another user's sign-in) dismisses
// them, so nothing said to one user stays on the login page or reaches the next.
class SessionSnacks {
public:
    SessionSnacks() = default;
    SessionSnacks(const SessionSnacks&) = delete;
    SessionSnacks& operator=(const SessionSnacks&) = delete;
    // Runs when the last shared_ptr to this part is let go. Cards already destroyed read as null
    // here and are skipped.
    ~SessionSnacks()
    {
        for (const QPointer<NotificationCard>& card : std::as_const(cards_))
            if (card) card->dismiss();
    }
    void add(NotificationCard* card)
    {
        // Entries of destroyed cards are dropped at each add, so the list does not grow with every
        // notice of a long session.
        cards_.removeAll(nullptr);
        cards_ << card;
    }

private:
    QList<QPointer<NotificationCard>> cards_;
};

// Enters the card in the current session's SessionSnacks, which the first card of a session
// creates and later cards find by its type. With nobody signed in the card is bound to nothing and
// ends by its own time or a dismissal.
void bindToSession(NotificationCard* card)
{
    const std::shared_ptr<UserSession> session = UserSession::current();
    if (!session) return;
    std::shared_ptr<SessionSnacks> snacks = session->part<SessionSnacks>();
    if (!snacks) {
        snacks = std::make_shared<SessionSnacks>();
        session->setPart(snacks);
    }
    snacks->add(card);
}

QIcon whiteIcon(char16_t codePoint)
{
    return MaterialIcons::icon(codePoint, Qt::white, 24);
}

}  // namespace

NotificationCard* EnhancedSnackBar::current()
{
    return cardOnScreen();
}

void EnhancedSnackBar::showSuccess(QWidget* context, const QString& message, const QString& actionLabel,
                                   std::function<void()> onAction, Duration duration)
{
    showSnackBar(context, actionLabel, appColors().success, duration, whiteIcon(MaterialIcons::checkCircle), message,
                 std::move(onAction));
}

namespace {

QString notConfirmedText(const std::exception& error)
{
    // Only a resolved locale of exactly "ar" gets the Arabic wording; any other falls to English.
    // The reason itself is appended untranslated, read as UTF-8.
    const bool arabic = LocaleService::instance().resolvedLocale() == QLatin1String("ar");
    return (arabic ? QStringLiteral("تمت الكتابة لكن القرص لم يؤكد الحفظ: ")
                   : QStringLiteral("Written, but the disk did not confirm it was saved: ")) +
           QString::fromUtf8(error.what());
}

}  // namespace

void EnhancedSnackBar::showSuccessOnceDurable(QWidget* context, QFuture<void> durable, const QString& message,
                                              Duration duration)
{
    showSuccessOnceDurable(context, std::move(durable), message, {}, {}, duration);
}

void EnhancedSnackBar::showSuccessOnceDurable(QWidget* context, QFuture<void> durable, const QString& message,
                                              const QString& actionLabel, std::function<void()> onAction,
                                              Duration duration)
{
    // The window may be closed before the disk answers. Then no card is shown, but a failure is
    // still logged, because the log line comes before the check of the owner.
    QPointer<QWidget> owner(context);
    const auto refused = [owner](const std::exception& error) {
        AppLogger::e(QStringLiteral("A saved change could not be flushed to the disk"), error);
        if (owner) showError(owner, notConfirmedText(error));
    };
    // A future without a state has nothing to wait for and counts as success. A finished one is
    // answered here directly, so its card appears within this call and not on a later turn of the
    // event loop.
    if (!durable.isValid() || durable.isFinished()) {
        try {
            // On a finished future this returns at once; it is called because it rethrows the
            // exception stored there, which isFinished() does not reveal.
            if (durable.isValid()) durable.waitForFinished();
        } catch (const std::exception& error) {
            refused(error);
            return;
        }
        showSuccess(context, message, actionLabel, std::move(onAction), duration);
        return;
    }
    // Both handlers take the application object as context, so they run on its thread whichever
    // thread finishes the future. A failure in `durable` skips the first handler and travels down
    // the chain to onFailed.
    durable
        .then(QCoreApplication::instance(),
              [owner, message, actionLabel, onAction = std::move(onAction), duration] {
                  if (owner) showSuccess(owner, message, actionLabel, onAction, duration);
              })
        .onFailed(QCoreApplication::instance(), refused);
}

void EnhancedSnackBar::showError(QWidget* context, const QString& message, Duration duration)
{
    showSnackBar(context, {}, appColors().error, duration, whiteIcon(MaterialIcons::error), message, {});
}

void EnhancedSnackBar::showWarning(QWidget* context, const QString& message, Duration duration)
{
    showSnackBar(context, {}, appColors().warning, duration, whiteIcon(MaterialIcons::warning), message, {});
}

void EnhancedSnackBar::showInfo(QWidget* context, const QString& message)
{
    // The three seconds are fixed here; unlike its siblings this notice takes no duration from the
    // caller.
    showSnackBar(context, {}, appColors().info, Duration(3000), whiteIcon(MaterialIcons::info), message, {});
}

void EnhancedSnackBar::showCustom(QWidget* context, const QColor& background, const QIcon& icon,
                                  const QString& message, const QString& actionLabel, std::function<void()> onAction,
                                  Duration duration)
{
    showSnackBar(context, actionLabel, background, duration, icon, message, std::move(onAction));
}

void EnhancedSnackBar::showSnackBar(QWidget* context, const QString& actionLabel, const QColor& background,
                                    Duration duration, const QIcon& icon, const QString& message,
                                    std::function<void()> onAction)
{
    // Any widget inside a window will do as context, since the card goes to its top-level window.
    // Without one no card is made, the card on screen stays, and the action is dropped.
    QWidget* overlay = context ? context->window() : nullptr;
    if (!overlay) {
        qDebug().noquote() << QStringLiteral(
                                  "EnhancedSnackBar: Cannot show notification - no Overlay widget found. Message: ") +
                                  message;
        return;
    }
    if (NotificationCard* old = cardOnScreen()) {
        // The slot is emptied before the old card goes, so current() does not return a card that
        // is being dismissed. `old` is a plain pointer and keeps its value.
        cardOnScreen() = nullptr;
        old->dismiss();
    }
    auto* card = new NotificationCard(overlay, message, icon, background, actionLabel, std::move(onAction));
    // Dismissing forgets the card only while it is still the one on screen.
    // The log tells when a notice covers the window's corner, never its words.
    QObject::connect(card, &NotificationCard::dismissed, card, [card] {
        if (cardOnScreen() == card) cardOnScreen() = nullptr;
        AppLogger::i(QStringLiteral("Notice closed"));
    });
    AppLogger::i(QStringLiteral("Notice shown"));
    cardOnScreen() = card;
    bindToSession(card);
    QObject::connect(card, &NotificationCard::timeUp, card, [card] {
        if (cardOnScreen() == card) card->dismiss();
    });
    // The time is given last, once both signals have their handlers and the slot holds the card:
    // the timeUp handler ignores a card that is not in the slot.
    card->setDurationMs(static_cast<int>(duration.count()));
}

}  // namespace orvo
