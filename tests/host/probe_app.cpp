// Stand-in application module for the host's process tests. ORVO_PROBE_MODE
// says what to do ("exit:N" or "window"); ORVO_PROBE_OUT names the file that
// receives one line per observation.
#include "host/api/host_interface.h"

#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWidget>

using orvo::host::EntryAnswer;
using orvo::host::HostInterface;

namespace {

// Opens the file in append mode and closes it again on each call, so lines from successive calls
// pile up in call order and each is written out before the function returns. If the file can't be
// opened, the line is dropped.
void report(const QString& line)
{
    QFile file(qEnvironmentVariable("ORVO_PROBE_OUT"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write((line + QLatin1Char('\n')).toUtf8());
}

class ShowWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            // The cast holds because the filter is installed on a QWidget only.
            auto* window = static_cast<QWidget*>(watched);
            report(QStringLiteral("shown %1 min=%2x%3")
                       .arg(window->windowTitle())
                       .arg(window->minimumWidth())
                       .arg(window->minimumHeight()));
        }
        // False lets the event go on to the window, so watching doesn't change how it is shown.
        return false;
    }
};

}  // namespace

ORVO_APP_EXPORT int orvo_app_abi_version() { return orvo::host::kEntryAbiVersion; }

ORVO_APP_EXPORT EntryAnswer orvo_app_entry(const QStringList* arguments, HostInterface* host)
{
    // Compact JSON escapes line breaks and quotes each argument, so the list stays one line and "a
    // b" can't be mistaken for two arguments.
    report(QStringLiteral("args ") +
           QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*arguments)).toJson(QJsonDocument::Compact)));

    QWidget* window = host->createWindow(QStringLiteral("orvo"), QSize(1280, 720));
    // The window is the watcher's parent and deletes it.
    window->installEventFilter(new ShowWatcher(window));
    host->attachContent(window, new QWidget);

    const QString mode = qEnvironmentVariable("ORVO_PROBE_MODE");
    // "exit:3" answers with 3, and text that is no number gives 0. Returning here leaves the
    // shutdown hook and the timer unset.
    if (mode.startsWith(QLatin1String("exit:"))) return EntryAnswer::exitWith(mode.mid(5).toInt());

    host->setShutdownHook([] { report(QStringLiteral("shutdown")); });
    // A zero timer fires only once an event loop runs, so after this function has returned. With
    // the window as context, the callback is dropped if the window is destroyed first.
    QTimer::singleShot(0, window, [host, window] {
        report(QStringLiteral("maximized %1").arg(window->isMaximized() ? 1 : 0));
        QWidget* second = host->createWindow(QStringLiteral("Second"), QSize(640, 480));
        host->attachContent(second, new QWidget);
        // Closed on the next turn of the loop, the second window still open.
        QTimer::singleShot(0, window, [window] { window->close(); });
    });
    return EntryAnswer::runLoop();
}
