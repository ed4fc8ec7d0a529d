// A report of a message is an ordinary encrypted text to the account whose
// user name is "support": this formats its text and finds that account.
// The conversation screen sends it. Made for each report.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvo::backend {
class RestClient;
}

namespace orvo::chat {

class ReportService {
public:
    explicit ReportService(backend::RestClient& rest) : rest_(rest) {}

    // Seven lines, eight with details; every line ends with a line break.
    // Names and the reason are one line each: a line break in them (a
    // profile name is anyone's to choose) becomes a space, so no field can
    // forge another line of the report.
    [[nodiscard]] static QString formatReportMessage(const std::optional<QString>& details, const QString& reason,
                                                     const QString& reportedUserId, const QString& reportedUserName,
                                                     const QString& reporterDisplayName,
                                                     const QString& reporterUsername,
                                                     const QDateTime& now = QDateTime::currentDateTime());
    // The support account's id, or none (not found, or the lookup failed).
    void getSupportUserId(QObject* context, std::function<void(std::optional<QString>)> done);

private:
    backend::RestClient& rest_;
};

}  // namespace orvo::chat
