// A PulseAudio server of one test: a null sink and its monitor remapped as
// the default input ("voice_mic"), so a recorder hears what is played into
// the sink and a player's output goes nowhere. Stopped with the object.
// Header-only.
#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtTest/QTest>

namespace orvo::test {

// Runs pulseaudio as a child process with its own runtime and home directories under root_, apart
// from the sound server and settings of the user. start() must have returned an empty text before
// server() and pactl() are of use, because it sets the socket path both depend on. It waits in two
// stages, first for the process and then for a server that answers, and sets the default input
// last.
class PrivatePulse {
public:
    explicit PrivatePulse(const QString& root) : root_(root) {}
    ~PrivatePulse()
    {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        // A polite stop gets five seconds, then the process is killed. The last wait collects a
        // killed process before the QProcess member is destroyed.
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished(5000);
    }

    // The reason it could not start, or empty.
    QString start()
    {
        QDir(root_).mkpath(QStringLiteral("run"));
        QDir(root_).mkpath(QStringLiteral("home"));
        socket_ = root_ + QStringLiteral("/run/native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root_ + QStringLiteral("/run"));
        env.insert(QStringLiteral("HOME"), root_ + QStringLiteral("/home"));
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), root_ + QStringLiteral("/run/pulse"));
        // An inherited value would name some other server.
        env.remove(QStringLiteral("PULSE_SERVER"));
        server_.setProcessEnvironment(env);
        // The log goes to stderr; merging the channels puts it into readAll(), which gives the
        // failure text below its detail.
        server_.setProcessChannelMode(QProcess::MergedChannels);
        // "-n" skips the default script, so only the modules named here are loaded. Their order
        // counts: the remapped source names voice_sink.monitor, which exists only once the sink is
        // loaded. The idle time of -1 keeps the server up while no client is connected.
        server_.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--system=no"),
                       QStringLiteral("--use-pid-file=no"), QStringLiteral("--exit-idle-time=-1"),
                       QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-target=stderr"),
                       QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket_),
                       QStringLiteral("--load=module-null-sink sink_name=voice_sink rate=16000 channels=1"),
                       QStringLiteral("--load=module-remap-source master=voice_sink.monitor source_name=voice_mic")});
        if (!server_.waitForStarted(5000)) return QStringLiteral("pulseaudio did not start: ") + server_.errorString();
        // A started process does not yet listen on its socket, so "pactl info" is repeated until
        // it succeeds. The wait also ends when the server dies, which saves the full ten seconds
        // but makes the second running() check necessary.
        const bool ready = QTest::qWaitFor([this] { return pactl({QStringLiteral("info")}) || !running(); }, 10000);
        if (!ready || !running())
            return QStringLiteral("pulseaudio gave no server: ") + QString::fromLocal8Bit(server_.readAll());
        if (!pactl({QStringLiteral("set-default-source"), QStringLiteral("voice_mic")}))
            return QStringLiteral("pactl could not set the default source");
        return {};
    }
    // What PULSE_SERVER names for the programs that use it.
    [[nodiscard]] QString server() const { return QStringLiteral("unix:") + socket_; }
    [[nodiscard]] bool running() const { return server_.state() == QProcess::Running; }
    bool pactl(const QStringList& args) const
    {
        QProcess p;
        // The server is named explicitly because this process inherits the test's environment, not
        // the one built in start().
        p.start(QStringLiteral("pactl"), QStringList{QStringLiteral("-s"), server()} + args);
        // A pactl that is missing, hangs or crashes counts as a failure, as does a non-zero exit
        // code.
        return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private:
    QString root_;
    QString socket_;
    QProcess server_;
};

}  // namespace orvo::test
