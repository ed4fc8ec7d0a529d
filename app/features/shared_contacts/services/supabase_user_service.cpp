/*
 * Forwards user lookups to the directory backend and sends each answer back only while the
 * caller's context object is alive. Without a backend, or for a blank name where an exact name is
 * asked, the negative answer is queued by deliver instead of being called inside the request.
 * Otherwise the backend's reply passes through a guarded lambda.
 */
#include "app/features/shared_contacts/services/supabase_user_service.h"

#include "app/core/app_logger.h"

#include <QTimer>

namespace orvo {

namespace {

// Delivers later on the loop, and only while `context` lives.
template <typename T>
void deliver(QObject* context, std::function<void(T)> answer, T value)
{
    // Runs after the requesting method has returned, so a caller can finish its own setup before
    // the answer comes. Both values are moved into the timer's lambda because the locals are gone
    // by then.
    QTimer::singleShot(0, context, [answer = std::move(answer), value = std::move(value)] { answer(value); });
}

}  // namespace

void SupabaseUserService::usernameExists(const QString& name, QObject* context, std::function<void(bool)> answer) const
{
    const QString trimmed = name.trimmed();
    if (!directory_) {
        AppLogger::w(QStringLiteral("Supabase client not available"));
        deliver(context, std::move(answer), false);
        return;
    }
    if (trimmed.isEmpty()) {
        deliver(context, std::move(answer), false);
        return;
    }
    QPointer<QObject> guard(context);
    directory_->usernameExists(trimmed, [guard, answer = std::move(answer)](bool exists) {
        if (guard) answer(exists);
    });
}

void SupabaseUserService::searchUsersByName(const QString& text, QObject* context,
                                            std::function<void(QList<UserProfile>)> answer) const
{
    if (!directory_) {
        AppLogger::w(QStringLiteral("Supabase client not available"));
        deliver(context, std::move(answer), QList<UserProfile>());
        return;
    }
    QPointer<QObject> guard(context);
    // Unlike the two exact lookups, the text goes on untrimmed and a blank one is still asked. The
    // limit is applied again to the reply: if a backend returns 12 profiles, the first 10 are
    // passed on.
    directory_->searchUsersByName(text, kSearchLimit, [guard, answer = std::move(answer)](QList<UserProfile> found) {
        if (!guard) return;
        if (found.size() > kSearchLimit) found.resize(kSearchLimit);
        answer(found);
    });
}

void SupabaseUserService::findUser(const QString& name, QObject* context,
                                   std::function<void(std::optional<UserProfile>)> answer) const
{
    const QString trimmed = name.trimmed();
    if (!directory_) {
        AppLogger::w(QStringLiteral("Supabase client not available"));
        deliver(context, std::move(answer), std::optional<UserProfile>());
        return;
    }
    if (trimmed.isEmpty()) {
        deliver(context, std::move(answer), std::optional<UserProfile>());
        return;
    }
    QPointer<QObject> guard(context);
    directory_->findUser(trimmed, [guard, answer = std::move(answer)](std::optional<UserProfile> found) {
        if (guard) answer(std::move(found));
    });
}

}  // namespace orvo
