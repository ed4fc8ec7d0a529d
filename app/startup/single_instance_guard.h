// Keeps the business application to one running instance per local data
// folder of one OS user: a start with another HOME or LOCALAPPDATA works on
// other data and opens a window of its own. The first start listens on a
// local socket; a later start hands its arguments over as a JSON array of
// texts in UTF-8 and ends.
// A socket left behind by a killed instance is removed. UI thread; the
// listening side never blocks.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace orvo {

class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    static constexpr char kBaseName[] = "orvo_zibbo_solution_single_instance";
    // A hand-over larger than this is not an argument list.
    static constexpr qint64 kMaxMessageBytes = 1 << 20;

    enum class Outcome { claimed, handedOver, failed };

    explicit SingleInstanceGuard(QString socketName = defaultSocketName(), QObject* parent = nullptr);

    // Hands `arguments` to a running instance, else becomes the instance.
    [[nodiscard]] Outcome claim(const QStringList& arguments);
    [[nodiscard]] QString errorString() const { return error_; }
    [[nodiscard]] const QString& socketName() const { return name_; }
    // Stops taking hand-overs: once the window is gone and the files are
    // closed, the program's last waits (a server that does not answer) can
    // last seconds, and a start handed over then would open nothing.
    void release();

    // The name for this process's data folder (platform::orvoDataDir()).
    [[nodiscard]] static QString defaultSocketName();
    // The per-user name keyed by `dataFolder`, one name however the folder is
    // spelled; per user only when there is no folder.
    [[nodiscard]] static QString socketNameFor(const QString& dataFolder);

    // Sends one hand-over; false when nobody accepted it.
    [[nodiscard]] static bool handOver(const QString& socketName, const QStringList& arguments, int timeoutMs = 2000);

signals:
    void argumentsReceived(const QStringList& arguments);

private:
    bool listen();
    void onNewConnection();

    QString name_;
    QString error_;
    QLocalServer server_;
};

}  // namespace orvo
