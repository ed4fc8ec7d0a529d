// The real `orvo` with the real application module, started as a user would
// start it, in a folder of its own: data/ beside it (the module and the
// environment files), its own local-data and preference folders, offscreen.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace orvo::test {

// One installation: the program, its data folder and the user's folders.
class OrvoInstallation {
public:
    OrvoInstallation();

    [[nodiscard]] QString dataDir() const;
    [[nodiscard]] QString localAppData() const;
    [[nodiscard]] QString configHome() const;
    void writeDataFile(const QString& name, const QByteArray& content) const;
    void storePreference(const QString& key, const QString& value) const;
    // Every line of every log file the program wrote.
    [[nodiscard]] QString logFiles() const;

    [[nodiscard]] QString program() const;
    [[nodiscard]] QProcessEnvironment environment() const;

private:
    QTemporaryDir dir_;
};

// One running process of an installation; killed when it goes.
class OrvoRun {
public:
    OrvoRun(const OrvoInstallation& installation, const QStringList& arguments = {});
    // With an environment of the caller's (a real display instead of offscreen).
    OrvoRun(const OrvoInstallation& installation, const QStringList& arguments, const QProcessEnvironment& environment);
    ~OrvoRun();

    // Waits until `line` appears on the console (after the line `after`, when
    // given); false when it did not within the guard time.
    bool waitForLine(const QString& line, const QString& after = {}, int guardMs = 60000);
    // Waits until `count` lines start with `line`; false when they did not
    // within the guard time.
    bool waitForLineCount(const QString& line, qsizetype count, int guardMs = 60000);
    // Reads what the process wrote, waiting up to `ms` for more: keeps its
    // console pipe drained while a test polls something else.
    void pump(int ms);
    // Waits for the process to end; its exit code, or -1.
    int waitForExit(int guardMs = 60000);
    void kill();
    // How the process ended ("exit code 0", "signal 13"), or empty while it runs.
    [[nodiscard]] QString endState();

    [[nodiscard]] qint64 processId() const { return process_.processId(); }
    [[nodiscard]] QString output();
    [[nodiscard]] QStringList lines();

private:
    // Moves what the two channels wrote into `out_`, whole lines only: the
    // program's stdout reaches the pipe in blocks that can end mid-line, and
    // a stderr line landing there would be read as part of another.
    void drain();
    bool tellEnded(const QString& awaited);

    QProcess process_;
    qint64 pid_ = 0;
    QByteArray out_;
    QByteArray partialOut_;
    QByteArray partialErr_;
};

}  // namespace orvo::test
