// The assistant in the real program, on a real (virtual) X display, as a
// person uses it: signed in by typing, the assistant's home opened from the
// main window (Ctrl+Alt+K); then, with a product in the shop, Ctrl+K, the
// product's name typed and Return open that product's details; Ctrl+K,
// "new expense" and Return open the expense form. What opened is read from
// the program's own log lines.
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/journey_log_lines.h"
#include "tests/startup/journey_steps.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using orvo::test::kAnswered;
using orvo::test::kHomeShown;
using orvo::test::kLoginShown;
using orvo::test::kOverlayActive;
using orvo::test::kOverlayOpened;
using orvo::test::kProgress;
using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::XDisplay;

// The start check has ended: a login page shown after it is the one to sign in on.
const QString kUser = QStringLiteral("clerk");
const QString kPassword = QStringLiteral("ask-day-1");

QString sqliteIn(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-noheader"), file, sql});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<failed: ") + QString::fromUtf8(p.readAllStandardError()) + QLatin1Char('>');
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The signed-in user's business file under the installation's local data.
QString businessFileOf(const OrvoInstallation& installation)
{
    QDirIterator it(installation.localAppData(), {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!sqliteIn(path, QStringLiteral("SELECT COUNT(*) FROM products")).startsWith(QLatin1Char('<'))) return path;
    }
    return {};
}

class AssistantJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cluster_.ready());
        ASSERT_FALSE(x_.name().isEmpty()) << x_.error().toStdString();
        const QString accountDb = cluster_.newDatabaseName(QStringLiteral("assistant"));
        (void)cluster_.provisionAccount(accountDb);
        cluster_.addUser(QStringLiteral("real_") + kUser, orvo::PasswordHasher::hash(kPassword), accountDb);
        installation_.writeDataFile(QStringLiteral(".env"), cluster_.envTextAs(cluster_.newLoginRole()).toUtf8());
        env_ = x_.environmentFor(installation_.environment());
    }

    bool focusMain()
    {
        const auto window = x_.findWindow(QStringLiteral("orvo"));
        return window && x_.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window});
    }

    // Starts the program and waits for its main window, signing in by typing
    // when it asks; the program's console so far on failure.
    [[nodiscard]] QString startSignedIn(std::unique_ptr<OrvoRun>& run)
    {
        run = std::make_unique<OrvoRun>(installation_, QStringList{}, env_);
        const bool shown = orvo::test::waitOnProgram(*run, [&] {
            const QString out = run->output();
            const qsizetype progress = out.lastIndexOf(kProgress);
            return out.contains(kHomeShown) || (progress >= 0 && out.indexOf(kLoginShown, progress) >= 0);
        }, 120000);
        if (!shown) return QStringLiteral("neither the login nor the main window\n") + run->output();
        if (!run->output().contains(kHomeShown)) {
            if (!focusMain() || !orvo::test::typeSignIn(x_, kUser, kPassword)) return QStringLiteral("typing failed");
            if (!run->waitForLine(kHomeShown, kLoginShown, 120000))
                return QStringLiteral("the sign-in did not open the main window\n") + run->output();
        }
        if (!focusMain()) return QStringLiteral("the main window took no focus");
        // Keys only once the window is drawn and still: its shortcuts have the focus then.
        if (!settle(*run)) return QStringLiteral("the main window never settled");
        return {};
    }

    // Two looks in a row at the screen see the same picture.
    bool settle(OrvoRun& run)
    {
        const QString path = shots_.filePath(QStringLiteral("screen.png"));
        QImage last;
        return orvo::test::waitOnProgram(run, [&] {
            if (!x_.grab(path)) return false;
            const QImage now(path);
            const bool same = !now.isNull() && now == last;
            last = now;
            return same;
        });
    }
    void keepSettledScreen(OrvoRun& run, const QString& name)
    {
        if (qEnvironmentVariableIsEmpty("ORVO_SCREENSHOTS")) return;
        (void)settle(run);
        orvo::test::keepScreen(x_, name);
    }

    // Ctrl+K, `text` typed in one burst (one search), its answer awaited, Return.
    [[nodiscard]] QString askAndChoose(OrvoRun& run, const QString& text)
    {
        const qsizetype active = run.output().count(kOverlayActive);
        if (!orvo::test::pressKey(x_, QStringLiteral("ctrl+k"))) return QStringLiteral("no key");
        // Typed before the overlay is the active window, keys go to the window under it.
        if (!run.waitForLineCount(kOverlayActive, active + 1)) return QStringLiteral("Ctrl+K opened no active overlay\n") + run.output().right(4000);
        const qsizetype answers = run.output().count(kAnswered);
        if (!orvo::test::typeKeys(x_, text, 5)) return QStringLiteral("typing failed");
        if (!run.waitForLineCount(kAnswered, answers + 1)) return QStringLiteral("no answer shown\n") + run.output().right(4000);
        keepSettledScreen(run, QStringLiteral("assistant_journey_") + QString(text).replace(QLatin1Char(' '), QLatin1Char('_')));
        if (!orvo::test::pressKey(x_, QStringLiteral("Return"))) return QStringLiteral("no key");
        return {};
    }

    orvo::test::RemoteTestEnv cluster_;
    XDisplay x_;
    QTemporaryDir shots_;
    OrvoInstallation installation_;
    QProcessEnvironment env_;
};

TEST_F(AssistantJourney, TheAssistantOpensItsHomeAProductsDetailsAndTheExpenseForm)
{
    // First start: signed in by typing; the assistant's home from the main window.
    {
        std::unique_ptr<OrvoRun> first;
        const QString failed = startSignedIn(first);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        ASSERT_TRUE(orvo::test::pressKey(x_, QStringLiteral("ctrl+alt+k")));
        ASSERT_TRUE(first->waitForLine(QStringLiteral("Assistant home shown"), kHomeShown)) << first->output().right(4000).toStdString();
        keepSettledScreen(*first, QStringLiteral("assistant_journey_home"));
        first->kill();
    }
    const QString file = businessFileOf(installation_);
    ASSERT_FALSE(file.isEmpty()) << "no business file under " << installation_.localAppData().toStdString();
    const QString seeded = sqliteIn(file, QStringLiteral(
        "INSERT INTO products (id, barcode, name, price, cost, stock_qty, display_stock_qty) "
        "VALUES ('p-saffron', '4006381333931', 'Journey Saffron', 4.5, 2.0, 12, 12);"
        "SELECT COUNT(*) FROM products WHERE id = 'p-saffron';"));
    ASSERT_EQ(seeded, QStringLiteral("1")) << seeded.toStdString();

    // The product's name and Return: its details.
    std::unique_ptr<OrvoRun> run;
    QString failed = startSignedIn(run);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    failed = askAndChoose(*run, QStringLiteral("Journey Saffron"));
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    EXPECT_TRUE(run->waitForLine(QStringLiteral("Assistant opened /product_details (productId=p-saffron)"), kOverlayOpened))
        << run->output().right(4000).toStdString();
    keepSettledScreen(*run, QStringLiteral("assistant_journey_product"));
    run->kill();

    // "new expense" and Return: the expense form.
    failed = startSignedIn(run);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    failed = askAndChoose(*run, QStringLiteral("new expense"));
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    EXPECT_TRUE(run->waitForLine(QStringLiteral("Assistant opened /add_expense"), kOverlayOpened))
        << run->output().right(4000).toStdString();
    keepSettledScreen(*run, QStringLiteral("assistant_journey_expense"));
}

}  // namespace
