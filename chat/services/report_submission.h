// One report of a message to the support team, as ordinary chat traffic:
// find the "support" account, keep it as a known user, open the direct chat
// with it, then send the report text, a notice and the forwarded message, each
// after the one before. Every step's answer is examined: a send or forward
// that answers false fails the report, so "Report Submitted" is never shown
// for a report that did not reach support. What it asks of the session comes
// as ports (tests give fakes). UI thread; it deletes itself when done.
#pragma once

#include "chat/database/tables/messages_tables.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvo::chat {

struct ReportProfile {
    QString id;
    QString username;     // empty: none
    QString displayName;  // empty: none
};

struct ReportPorts {
    // The support account's id; none when there is none or the look-up failed.
    std::function<QFuture<std::optional<QString>>()> supportUserId;
    // A backend profile by id; none when missing; fails on a failed read.
    std::function<QFuture<std::optional<ReportProfile>>(const QString& userId)> profile;
    std::function<QFuture<void>(const ReportProfile& user)> keepUser;
    // The local direct chat's id with the user, made when missing.
    std::function<QFuture<QString>(const QString& userId)> directChat;
    // True once the server has the text.
    std::function<QFuture<bool>(const QString& chatId, const QString& text)> sendText;
    std::function<QFuture<bool>(const Message& message, const QString& chatId)> forward;
    std::optional<QString> reporterId;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

struct ReportRequest {
    Message message;
    QString reason;
    QString details;  // trimmed by the dialog; empty: none
    QString otherUserId;
    QString chatName;
};

class ReportSubmission final : public QObject {
    Q_OBJECT
public:
    static constexpr char kNotice[] = "📩 Reported message (forwarded below):";
    static constexpr char kNoSupport[] = "Support user not found.";
    // Why a report stopped after the support chat was found.
    static constexpr char kReportNotSent[] = "The report could not be sent.";
    static constexpr char kNoticeNotSent[] = "The report notice could not be sent.";
    static constexpr char kNotForwarded[] = "The reported message could not be forwarded.";

    // Finishes when the forward is through; fails with the reason otherwise.
    [[nodiscard]] static QFuture<void> submit(ReportPorts ports, ReportRequest request);

private:
    ReportSubmission(ReportPorts ports, ReportRequest request);
    void start();
    void withSupport(const QString& supportId);
    void inChat(const QString& chatId);
    void sendReport(const QString& chatId, const QString& text);
    void succeed();
    void fail(const QString& why);
    void failWith(const std::exception_ptr& error);

    ReportPorts ports_;
    ReportRequest request_;
    QString supportId_;
    QString reporterUsername_;
    QPromise<void> promise_;
};

}  // namespace orvo::chat
