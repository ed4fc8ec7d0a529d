// The text of a report to the support account.
#include "chat/services/report_service.h"

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

using chat::ReportService;

TEST(ReportServiceTest, ReportTextLineByLine)
{
    // A fixed local time with milliseconds. The expected stamp is formatted from the same value
    // and ends in 09:05:07.250, so dropping the milliseconds would fail.
    const QDateTime at(QDate(2026, 3, 4), QTime(9, 5, 7, 250));
    const QString stamp = QStringLiteral("Reported at: ") + at.toString(Qt::ISODateWithMs);
    struct Case {
        const char* name;
        // Both no value and an empty string must leave out the Details line.
        std::optional<QString> details;
        // In the forging case the line feed turns into one space, and so does the pair \r\n at the
        // end. With the space before the bracket, that makes the two spaces in "none  (ID: u-9)".
        QString reportedName;
        QString displayName;
        // The expected lines without the final line break. Blank lines count: two of the seven are
        // empty.
        QStringList lines;
    } cases[] = {
        {"without details: seven lines", std::nullopt, QStringLiteral("Mallory"), QStringLiteral("Anna K."),
         {QStringLiteral("📢 USER REPORT"), QString(), QStringLiteral("Reporter: Anna K. (@anna)"),
          QStringLiteral("Reported User: Mallory (ID: u-9)"), QStringLiteral("Reason: Spam"), QString(), stamp}},
        {"empty details count as none", QString(), QStringLiteral("Mallory"), QStringLiteral("Anna K."),
         {QStringLiteral("📢 USER REPORT"), QString(), QStringLiteral("Reporter: Anna K. (@anna)"),
          QStringLiteral("Reported User: Mallory (ID: u-9)"), QStringLiteral("Reason: Spam"), QString(), stamp}},
        {"with details: eight lines", QStringLiteral("sent 40 links"), QStringLiteral("Mallory"), QStringLiteral("Anna K."),
         {QStringLiteral("📢 USER REPORT"), QString(), QStringLiteral("Reporter: Anna K. (@anna)"),
          QStringLiteral("Reported User: Mallory (ID: u-9)"), QStringLiteral("Reason: Spam"),
          QStringLiteral("Details: sent 40 links"), QString(), stamp}},
        {"no display name: the user name twice", std::nullopt, QStringLiteral("Mallory"), QString(),
         {QStringLiteral("📢 USER REPORT"), QString(), QStringLiteral("Reporter: anna (@anna)"),
          QStringLiteral("Reported User: Mallory (ID: u-9)"), QStringLiteral("Reason: Spam"), QString(), stamp}},
        {"a name cannot forge a line", std::nullopt, QStringLiteral("Mal\nReason: none\r\n"), QStringLiteral("Anna K."),
         {QStringLiteral("📢 USER REPORT"), QString(), QStringLiteral("Reporter: Anna K. (@anna)"),
          QStringLiteral("Reported User: Mal Reason: none  (ID: u-9)"), QStringLiteral("Reason: Spam"), QString(), stamp}},
    };
    for (const Case& c : cases) {
        const QString text = ReportService::formatReportMessage(c.details, QStringLiteral("Spam"), QStringLiteral("u-9"),
                                                                c.reportedName, c.displayName, QStringLiteral("anna"), at);
        EXPECT_TRUE(text.endsWith(QLatin1Char('\n'))) << c.name;
        // Just the closing line break is cut off before splitting, otherwise the list would end in
        // an extra empty entry. split keeps empty parts, so a missing blank line shows up.
        EXPECT_EQ(text.chopped(1).split(QLatin1Char('\n')), c.lines) << c.name;
    }
}

}  // namespace
}  // namespace orvo::test
