// The X server going away under the running program (the desktop session
// ended, a remote display cut off): the program ends as the toolkit ends it,
// with an exit code, not in a crash of what it tears down on the way out.
#include "tests/services/remote/unreachable_port.h"
#include "tests/startup/journey_log_lines.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvo::test {
namespace {

TEST(DisplayGone, TheProgramEndsWithAnExitCodeWhenItsXServerGoes)
{
    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), "DB_HOST=127.0.0.1\nDB_PORT=" +
                                                           QByteArray::number(unreachablePort()) + "\nDB_NAME=orvo\n");
    auto x = std::make_unique<XDisplay>();
    ASSERT_FALSE(x->name().isEmpty()) << x->error().toStdString();
    OrvoRun run(installation, {}, x->environmentFor(installation.environment()));
    ASSERT_TRUE(run.waitForLine(kLoginShown)) << run.output().toStdString();
    x.reset();
    (void)run.waitForExit(30000);
    const QString ended = run.endState();
    EXPECT_TRUE(ended.startsWith(QLatin1String("exit code"))) << (ended.isEmpty() ? "still running" : ended.toStdString())
                                                              << "\n" << run.output().right(4000).toStdString();
}

}  // namespace
}  // namespace orvo::test
