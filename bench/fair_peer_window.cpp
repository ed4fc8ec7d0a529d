// The fair peer of the start-up benchmark: bare_window's window (a line edit
// and a button), in a program that also stands on what the login window's
// start does: the PostgreSQL client over TLS, SQLite and Qt Network, linked
// and used. It opens one verified TLS connection to the server its data/.env
// names at once, on a thread beside the window's build and first frame (the
// soonest a program could know), and shows the outcome under the button. It
// prints "painted" once that line has painted, so the benchmark's settled
// frame holds it.
#include "bench/login_like_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QNetworkAccessManager>

#include <pqxx/connection>
#include <pqxx/nontransaction>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace {

// Calls `then` once, after `widget`'s next paint is done.
class AfterPaint : public QObject {
public:
    AfterPaint(QWidget* widget, std::function<void()> then) : then_(std::move(then)) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint) return false;
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, then_, Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> then_;
};

QHash<QString, QString> readSettings(const QString& path)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return values;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0) values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return values;
}

// A connection-string value, quoted so spaces or quotes in it stay inside it.
std::string quoted(const QString& value)
{
    std::string out = "'";
    for (const char c : value.toStdString()) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string connectionString(const QHash<QString, QString>& settings)
{
    return "host=" + quoted(settings.value(QStringLiteral("DB_HOST"))) +
           " port=" + quoted(settings.value(QStringLiteral("DB_PORT"))) +
           " dbname=" + quoted(settings.value(QStringLiteral("DB_NAME"))) +
           " user=" + quoted(settings.value(QStringLiteral("DB_USERNAME"))) +
           " password=" + quoted(settings.value(QStringLiteral("DB_PASSWORD"))) +
           " sslrootcert=" + quoted(settings.value(QStringLiteral("DB_SSLROOTCERT"))) +
           " sslmode=verify-full connect_timeout=10";
}

bool reachable(const std::string& connection)
{
    try {
        pqxx::connection server(connection);
        pqxx::nontransaction query(server);
        query.exec1("SELECT 1");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The local file layer, used as the program's start uses it before the login window.
    sqlite3* local = nullptr;
    sqlite3_open(":memory:", &local);
    sqlite3_exec(local, "SELECT sqlite_version()", nullptr, nullptr, nullptr);
    QNetworkAccessManager network;
    const auto settings = readSettings(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/.env")));

    orvo::bench::LoginLikeWindow login;
    auto* status = new QLabel(QStringLiteral("Connecting…"));
    login.add(status);

    std::thread check([status, connection = connectionString(settings)] {
        const bool ok = reachable(connection);
        QMetaObject::invokeMethod(status, [status, ok] {
            auto* done = new AfterPaint(status, [] {
                std::printf("painted\n");
                std::fflush(stdout);
            });
            done->setParent(status);
            status->setText(ok ? QStringLiteral("Connected") : QStringLiteral("Offline"));
        });
    });
    login.show();
    const int code = QApplication::exec();
    if (check.joinable()) check.join();
    sqlite3_close(local);
    return code;
}
