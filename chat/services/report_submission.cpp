/*
 * Drives one report as a chain of asynchronous steps over the ports, with the object itself
 * holding the state between them. submit() starts it, start() finds the account, withSupport()
 * leads to the chat, inChat() builds the text and sendReport() makes the three sends. The path
 * ends in succeed() or fail(), which finish the promise and schedule the object's deletion.
 * Profile reads and keeping the user may fail and fall back to defaults; other failures end the
 * report.
 */
#include "chat/services/report_submission.h"

#include "chat/services/report_service.h"
#include "chat/state/future_reply.h"
#include "chat/utils/logger.h"

#include <stdexcept>

namespace orvo::chat {

namespace {

// Runs `next` with the future's value, or hands its failure to `failed`.
template <class T, class Next, class Failed>
void step(QFuture<T> future, QObject* context, Next next, Failed failed)
{
    // Reading the result rethrows a stored failure, and waitForFinished() does the same for void.
    // `next` runs inside the same try, so an exception it throws reaches `failed` as well.
    onFutureReply(std::move(future), context, [next = std::move(next), failed = std::move(failed)](QFuture<T> done) {
        try {
            if constexpr (std::is_void_v<T>) {
                done.waitForFinished();
                next();
            } else {
                next(done.result());
            }
        } catch (...) {
            failed(std::current_exception());
        }
    });
}

}  // namespace

QFuture<void> ReportSubmission::submit(ReportPorts ports, ReportRequest request)
{
    // The run has no parent and owns itself until succeed() or fail(); the caller keeps only the
    // future.
    auto* run = new ReportSubmission(std::move(ports), std::move(request));
    QFuture<void> future = run->promise_.future();
    run->start();
    return future;
}

ReportSubmission::ReportSubmission(ReportPorts ports, ReportRequest request)
    : ports_(std::move(ports)), request_(std::move(request))
{
    promise_.start();
}

void ReportSubmission::start()
{
    step(ports_.supportUserId(), this,
         [this](const std::optional<QString>& id) {
             if (!id || id->isEmpty()) return fail(QString::fromLatin1(kNoSupport));
             withSupport(*id);
         },
         [this](const std::exception_ptr& error) { failWith(error); });
}

void ReportSubmission::withSupport(const QString& supportId)
{
    supportId_ = supportId;
    // Reached in three ways: after the user was kept, after keeping failed, and after the profile
    // read failed.
    const auto open = [this] {
        step(ports_.directChat(supportId_), this, [this](const QString& chatId) { inChat(chatId); },
             [this](const std::exception_ptr& error) { failWith(error); });
    };
    // The support account as a known user; a failure here does not stop the report.
    step(ports_.profile(supportId), this,
         [this, open](const std::optional<ReportProfile>& found) {
             // Only non-empty fields replace the defaults: a profile with username "help" and no
             // display name is kept as "help" and "Support".
             ReportProfile support{supportId_, QStringLiteral("support"), QStringLiteral("Support")};
             if (found) {
                 if (!found->username.isEmpty()) support.username = found->username;
                 if (!found->displayName.isEmpty()) support.displayName = found->displayName;
             }
             step(ports_.keepUser(support), this, open, [open](const std::exception_ptr&) { open(); });
         },
         [open](const std::exception_ptr&) { open(); });
}

void ReportSubmission::inChat(const QString& chatId)
{
    const auto compose = [this, chatId](const QString& username, const QString& displayName) {
        const std::optional<QString> details =
            request_.details.trimmed().isEmpty() ? std::nullopt : std::optional(request_.details.trimmed());
        sendReport(chatId, ReportService::formatReportMessage(details, request_.reason, request_.otherUserId,
                                                              request_.chatName, displayName, username, ports_.now()));
    };
    if (!ports_.reporterId) return compose(QStringLiteral("user"), QStringLiteral("User"));
    step(ports_.profile(*ports_.reporterId), this,
         [compose](const std::optional<ReportProfile>& me) {
             const QString username = me && !me->username.isEmpty() ? me->username : QStringLiteral("user");
             // A missing display name repeats the username, so "ann" gives "ann" twice and an
             // empty profile gives "user" twice; a failed read gives "user" and "User".
             compose(username, me && !me->displayName.isEmpty() ? me->displayName : username);
         },
         [compose](const std::exception_ptr&) { compose(QStringLiteral("user"), QStringLiteral("User")); });
}

// Nested so that each send starts only once the one before answered true. What was sent stays: if
// the notice fails, the report text is already in the chat.
void ReportSubmission::sendReport(const QString& chatId, const QString& text)
{
    const auto failed = [this](const std::exception_ptr& error) { failWith(error); };
    step(ports_.sendText(chatId, text), this,
         [this, chatId, failed](bool reportSent) {
             if (!reportSent) return fail(QString::fromLatin1(kReportNotSent));
             // kNotice holds an emoji, so it is read as UTF-8; the Latin-1 reading used for the
             // ASCII reasons would garble it.
             step(ports_.sendText(chatId, QString::fromUtf8(kNotice)), this,
                  [this, chatId, failed](bool noticeSent) {
                      if (!noticeSent) return fail(QString::fromLatin1(kNoticeNotSent));
                      step(ports_.forward(request_.message, chatId), this,
                           [this](bool forwarded) {
                               if (!forwarded) return fail(QString::fromLatin1(kNotForwarded));
                               succeed();
                           },
                           failed);
                  },
                  failed);
         },
         failed);
}

void ReportSubmission::succeed()
{
    Logger::info(QStringLiteral("REPORT: submitted to support for message ") + request_.message.id);
    promise_.finish();
    deleteLater();
}

// The exception has to be stored before finish(), which closes the promise. deleteLater() rather
// than delete, because this runs inside callbacks that still use the object.
void ReportSubmission::fail(const QString& why)
{
    Logger::error(QStringLiteral("REPORT: ") + why);
    promise_.setException(std::make_exception_ptr(std::runtime_error(why.toStdString())));
    promise_.finish();
    deleteLater();
}

void ReportSubmission::failWith(const std::exception_ptr& error)
{
    // Rethrowing gives access to the exception's type: a std::exception passes on its own text,
    // anything else becomes "unknown error".
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    } catch (...) {
        fail(QStringLiteral("unknown error"));
    }
}

}  // namespace orvo::chat
