// The private print server of a journey (tests/support/cups_queue.sh): its
// own folders, one default receipt queue writing each job to a file, and
// the text pdftotext reads from a printed job.
#pragma once

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

namespace orvo::test {

class PrintServer {
public:
    PrintServer()
    {
        QProcess start;
        start.start(QStringLiteral(ORVO_CUPS_QUEUE_SCRIPT), {QStringLiteral("start"), dir_.path()});
        ok_ = start.waitForFinished(120000) && start.exitCode() == 0;
        QFile env(dir_.filePath(QStringLiteral("env")));
        if (!ok_ || !env.open(QIODevice::ReadOnly)) return;
        for (const QByteArray& line : env.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0) vars_.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
    }
    ~PrintServer() { QProcess::execute(QStringLiteral(ORVO_CUPS_QUEUE_SCRIPT), {QStringLiteral("stop"), dir_.path()}); }

    [[nodiscard]] bool ready() const { return ok_ && vars_.contains(QStringLiteral("CUPS_SERVER")); }
    void addTo(QProcessEnvironment& env) const
    {
        for (auto it = vars_.begin(); it != vars_.end(); ++it) env.insert(it.key(), it.value());
    }
    [[nodiscard]] QString receipts() const
    {
        return QDir(vars_.value(QStringLiteral("ORVO_TEST_CUPS_OUT"), dir_.filePath(QStringLiteral("out"))))
            .filePath(QStringLiteral("orvo_receipts.prn"));
    }
    // Every job the receipt queue wrote, one file each, in the order printed.
    [[nodiscard]] QStringList receiptJobs() const
    {
        const QDir jobs(receipts() + QStringLiteral(".jobs"));
        QList<int> ids;
        for (const QString& name : jobs.entryList({QStringLiteral("*.prn")}, QDir::Files))
            ids << name.section(QLatin1Char('.'), 0, 0).toInt();
        std::sort(ids.begin(), ids.end());
        QStringList out;
        for (const int id : ids) out << jobs.filePath(QString::number(id) + QStringLiteral(".prn"));
        return out;
    }
    // No job waits or prints on the server: every job sent so far is written.
    [[nodiscard]] bool idle() const
    {
        QProcess lpstat;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        addTo(env);
        lpstat.setProcessEnvironment(env);
        lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o")});
        return lpstat.waitForFinished(30000) && lpstat.exitCode() == 0 &&
               lpstat.readAllStandardOutput().trimmed().isEmpty();
    }

private:
    QTemporaryDir dir_;
    QMap<QString, QString> vars_;
    bool ok_ = false;
};

inline QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    return p.waitForFinished(60000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

}  // namespace orvo::test
