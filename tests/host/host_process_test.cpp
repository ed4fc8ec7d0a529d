// Runs the real `orvo` beside a stand-in module, as a user's process would.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What a finished run is judged by. `exitCode` stays -1 for a process that did not exit normally;
// `lines` holds the non-empty lines found in the probe's output file, and stays empty when that
// file cannot be opened.
struct OrvoRun {
    int exitCode = -1;
    QStringList lines;
};

enum class Module { probe, missing, broken };

// Each run gets a folder of its own with a copy of the program and, for all but `missing`, a file
// at data/app.so, so the module kind is decided by what lies there. The folder goes when this
// returns, so the output is read first. The checks are EXPECTs because gtest's ASSERTs cannot be
// used in a function that returns a value.
OrvoRun runOrvo(Module module, const QString& mode, const QStringList& arguments)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString binary = dir.filePath(QStringLiteral("orvo"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(ORVO_BINARY), binary));
    QDir(dir.path()).mkdir(QStringLiteral("data"));
    const QString modulePath = dir.filePath(QStringLiteral("data/app.so"));
    if (module == Module::probe) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(PROBE_MODULE), modulePath));
    }
    // The file exists but holds plain text, so this case fails on loading where `missing` fails on
    // finding.
    if (module == Module::broken) {
        QFile file(modulePath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a shared library");
    }

    const QString out = dir.filePath(QStringLiteral("probe.out"));
    QProcess process;
    // The inherited environment is kept; the additions let Qt run without a display and tell the
    // probe where to write and what to do.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVO_PROBE_OUT"), out);
    env.insert(QStringLiteral("ORVO_PROBE_MODE"), mode);
    process.setProcessEnvironment(env);
    process.start(binary, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << "orvo did not end";

    OrvoRun run;
    // After a crash QProcess's exit code means nothing, so -1 stands in, which no expected code
    // equals.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    QFile file(out);
    if (file.open(QIODevice::ReadOnly)) run.lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

TEST(HostProcess, ArgumentsReachTheEntryAsTexts)
{
    struct Case {
        QStringList arguments;
        QString expected;
    };
    const Case cases[] = {
        {{QStringLiteral("0"), QStringLiteral("kitchen_display"), QStringLiteral("a b")},
         QStringLiteral("args [\"0\",\"kitchen_display\",\"a b\"]")},
        {{}, QStringLiteral("args []")},
        {{QStringLiteral("caf\u00e9")}, QStringLiteral("args [\"caf\u00e9\"]")},
    };
    for (const Case& c : cases) {
        const OrvoRun run = runOrvo(Module::probe, QStringLiteral("exit:0"), c.arguments);
        ASSERT_FALSE(run.lines.isEmpty());
        EXPECT_EQ(run.lines.first(), c.expected);
    }
}

TEST(HostProcess, AnExitCodeEndsTheProcessWithoutAWindow)
{
    const OrvoRun run = runOrvo(Module::probe, QStringLiteral("exit:7"), {});
    EXPECT_EQ(run.exitCode, 7);
    // The one line is the "args" line; a window shown before the exit would have added more.
    EXPECT_EQ(run.lines.size(), 1) << run.lines.join(QLatin1Char('|')).toStdString();
}

TEST(HostProcess, MissingOrBrokenModuleEndsWithCodeOne)
{
    for (Module module : {Module::missing, Module::broken}) {
        // The mode asks for a window, so an empty output shows that the probe never got to run.
        const OrvoRun run = runOrvo(module, QStringLiteral("window"), {});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.lines.isEmpty());
    }
}

TEST(HostProcess, MainWindowShowsMaximisedAndClosingItEndsTheProcess)
{
    const OrvoRun run = runOrvo(Module::probe, QStringLiteral("window"), {});
    EXPECT_EQ(run.exitCode, 0);
    // The secondary window is still open when the main window closes.
    EXPECT_TRUE(run.lines.contains(QStringLiteral("shown orvo min=480x320")));
    EXPECT_TRUE(run.lines.contains(QStringLiteral("maximized 1")));
    EXPECT_EQ(run.lines.last(), QStringLiteral("shutdown"));
}

}  // namespace
