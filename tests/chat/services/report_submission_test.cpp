// A report's way to support over fake session ports: the support account's
// look-up, the chat with it, the report text, the notice and the forward in
// that order, and every answer examined, so nothing that failed to reach
// support counts as submitted.
#include "chat/services/report_submission.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvo::test {
namespace {

using chat::ReportPorts;
using chat::ReportProfile;
using chat::ReportSubmission;

// Returns a future that has already finished with an exception, the way a port reports a failure
// it raises instead of answering false.
template <class T>
QFuture<T> failing(const char* why)
{
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(std::runtime_error(why)));
}

// What one report did: the steps in order, and how it ended.
struct ReportTrace {
    // One entry per port call, written before the port answers, so a step that fails is still
    // listed as tried.
    QStringList steps;
    QStringList texts;
    std::optional<QString> error;  // none: submitted
};

// The defaults let a report go through; a case overrides just what should go wrong. Designated
// initializers must follow the order of these fields.
struct Script {
    std::optional<QString> support = QStringLiteral("support-id");
    bool supportProfileFails = false;
    bool reporterProfileFails = false;
    QString reporterDisplayName = QStringLiteral("Alice A.");
    bool chatFails = false;
    // The answers to the sends in turn: first the report text, then the notice. Once the list is
    // used up, further sends answer true.
    QList<bool> sends{true, true};
    bool sendThrows = false;
    bool forwarded = true;
};

// The default details have spaces on both sides so that trimming shows in the text sent.
ReportTrace runReport(const Script& script, const QString& details = QStringLiteral("  spam links  "))
{
    auto trace = std::make_shared<ReportTrace>();
    // Shared, because the send port uses up the list as it goes: a copy captured by value would be
    // const inside the lambda and takeFirst could not be called on it.
    auto sends = std::make_shared<QList<bool>>(script.sends);
    ReportPorts ports;
    ports.supportUserId = [script, trace] {
        trace->steps << QStringLiteral("support");
        return QtFuture::makeReadyFuture(script.support);
    };
    ports.profile = [script, trace](const QString& id) {
        trace->steps << QStringLiteral("profile ") + id;
        // One port reads both profiles, so the id decides which failure switch applies and whose
        // profile comes back.
        const bool support = id == QLatin1String("support-id");
        if (support ? script.supportProfileFails : script.reporterProfileFails)
            return failing<std::optional<ReportProfile>>("profile read failed");
        // The support profile has an empty display name on purpose: the "Support" seen later in
        // the keep step must come from the code under test.
        return QtFuture::makeReadyFuture(std::optional<ReportProfile>(
            support ? ReportProfile{id, QStringLiteral("support"), QString()}
                    : ReportProfile{id, QStringLiteral("alice"), script.reporterDisplayName}));
    };
    ports.keepUser = [trace](const ReportProfile& user) {
        trace->steps << QStringLiteral("keep %1 %2 %3").arg(user.id, user.username, user.displayName);
        return QtFuture::makeReadyFuture();
    };
    ports.directChat = [script, trace](const QString& id) {
        trace->steps << QStringLiteral("chat ") + id;
        return script.chatFails ? failing<QString>("could not create chat") : QtFuture::makeReadyFuture(QStringLiteral("c-support"));
    };
    ports.sendText = [script, trace, sends](const QString& chatId, const QString& text) {
        trace->steps << QStringLiteral("send ") + chatId;
        // The text is noted before a send can raise, so failed attempts can be inspected as well.
        trace->texts << text;
        if (script.sendThrows) return failing<bool>("OrvoChat not initialized");
        return QtFuture::makeReadyFuture(sends->isEmpty() ? true : sends->takeFirst());
    };
    ports.forward = [script, trace](const chat::Message& m, const QString& chatId) {
        trace->steps << QStringLiteral("forward %1 %2").arg(m.id, chatId);
        return QtFuture::makeReadyFuture(script.forwarded);
    };
    ports.reporterId = QStringLiteral("alice-id");
    ports.now = [] { return QDateTime(QDate(2026, 3, 4), QTime(9, 5)); };
    chat::ReportRequest request;
    request.message.id = QStringLiteral("m-1");
    request.reason = QStringLiteral("Spam or scam");
    request.details = details;
    request.otherUserId = QStringLiteral("bob-id");
    request.chatName = QStringLiteral("Bob");
    QFuture<void> done = ReportSubmission::submit(std::move(ports), request);
    // Waits with the event loop running, so that steps queued on this thread can be carried out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 5000));
    try {
        // waitForFinished rethrows an exception stored in the future. That is how a failed report
        // is told from a submitted one, which leaves error without a value.
        done.waitForFinished();
    } catch (const std::exception& error) {
        trace->error = QString::fromUtf8(error.what());
    }
    return *trace;
}

TEST(ReportSubmissionTest, EachFailureIsReportedAndNothingAfterItRuns)
{
    struct Case {
        const char* name;
        Script script;
        QString error;     // empty: submitted
        // Tells the two sends apart: 1 means that the report text failed and the notice was not
        // tried, 2 that the notice was tried too.
        int sendsTried;
        bool forwardTried;
    } cases[] = {
        {"all through", {}, {}, 2, true},
        {"no support account", {.support = std::nullopt}, QStringLiteral("Support user not found."), 0, false},
        {"the chat cannot be made", {.chatFails = true}, QStringLiteral("could not create chat"), 0, false},
        {"the report text answers false (no published key)", {.sends = {false}},
         QStringLiteral("The report could not be sent."), 1, false},
        {"the notice answers false", {.sends = {true, false}}, QStringLiteral("The report notice could not be sent."), 2, false},
        {"the forward answers false", {.forwarded = false}, QStringLiteral("The reported message could not be forwarded."), 2, true},
        {"a send raises", {.sendThrows = true}, QStringLiteral("OrvoChat not initialized"), 1, false},
        {"the support profile read fails: defaults, and on", {.supportProfileFails = true}, {}, 2, true},
    };
    for (const Case& c : cases) {
        const ReportTrace t = runReport(c.script);
        EXPECT_EQ(t.error.value_or(QString()), c.error) << c.name;
        EXPECT_EQ(t.steps.filter(QStringLiteral("send ")).size(), c.sendsTried) << c.name;
        // The entry must match whole, so this also checks that the reported message m-1 goes to
        // the chat with support.
        EXPECT_EQ(t.steps.contains(QStringLiteral("forward m-1 c-support")), c.forwardTried) << c.name;
    }
}

TEST(ReportSubmissionTest, TheStepsInOrderAndTheTextsSent)
{
    const ReportTrace t = runReport({});
    // The support user is kept before the chat with it is asked for, and the reporter's profile is
    // read only once that chat exists. The two equal send entries are told apart by the texts
    // below.
    EXPECT_EQ(t.steps, (QStringList{QStringLiteral("support"), QStringLiteral("profile support-id"),
                                    QStringLiteral("keep support-id support Support"), QStringLiteral("chat support-id"),
                                    QStringLiteral("profile alice-id"), QStringLiteral("send c-support"),
                                    QStringLiteral("send c-support"), QStringLiteral("forward m-1 c-support")}));
    ASSERT_EQ(t.texts.size(), 2);
    EXPECT_TRUE(t.texts.at(0).contains(QStringLiteral("Reporter: Alice A. (@alice)\n")));
    EXPECT_TRUE(t.texts.at(0).contains(QStringLiteral("Reported User: Bob (ID: bob-id)\n")));
    EXPECT_TRUE(t.texts.at(0).contains(QStringLiteral("Reason: Spam or scam\n")));
    // The line break right after "links" and the single space before "spam" show that "  spam
    // links  " was trimmed at both ends.
    EXPECT_TRUE(t.texts.at(0).contains(QStringLiteral("Details: spam links\n")));
    EXPECT_EQ(t.texts.at(1), QString::fromUtf8(ReportSubmission::kNotice));
}

TEST(ReportSubmissionTest, ReporterLineAndDetailsEdges)
{
    struct Case {
        const char* name;
        Script script;
        QString details;
        // An unreadable reporter profile does not stop the report; it goes out under the stand-by
        // name "User (@user)".
        QString reporterLine;
        bool detailsLine;
    } cases[] = {
        {"details of spaces add no line", {}, QStringLiteral("   "), QStringLiteral("Reporter: Alice A. (@alice)"), false},
        {"no display name: the user name twice", {.reporterDisplayName = QString()}, {},
         QStringLiteral("Reporter: alice (@alice)"), false},
        {"the reporter's profile cannot be read", {.reporterProfileFails = true}, {},
         QStringLiteral("Reporter: User (@user)"), false},
    };
    for (const Case& c : cases) {
        const ReportTrace t = runReport(c.script, c.details);
        // Stops here if nothing was sent, since at(0) on an empty list would break the checks
        // below.
        ASSERT_FALSE(t.texts.isEmpty()) << c.name;
        // Compared as a whole line after splitting, so extra text before or after the names would
        // fail.
        EXPECT_TRUE(t.texts.at(0).split(QLatin1Char('\n')).contains(c.reporterLine)) << c.name << qPrintable(t.texts.at(0));
        EXPECT_EQ(t.texts.at(0).contains(QStringLiteral("Details: ")), c.detailsLine) << c.name;
    }
}

}  // namespace
}  // namespace orvo::test
