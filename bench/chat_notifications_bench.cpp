// The UI thread's processor time for one message notification: the receive
// path's call (made on a thread of its own, as the message service's makes it),
// then on the UI thread the conversation's title looked up, the grouped text
// built and `Notify` sent through the freedesktop notifier until its answer
// is read; against a bare `Notify` call and its answer on the same private
// bus. The notification service is a fake on a thread of its own. 500 of
// each in one run, spread over 20 conversations; the counters give medians
// and 99th percentiles in microseconds (aim: median at most 2x the bare one).
#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/notifications/chat_notification_service.h"
#include "chat/notifications/freedesktop_notifier.h"
#include "tests/chat/notifications/notification_bus.h"
#include "tests/support/temp_preferences.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

using namespace orvo::chat;

double percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

double threadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

QString conversationOf(int i) { return QStringLiteral("11111111-0000-4000-8000-%1").arg(i % 20, 12, 10, QLatin1Char('0')); }

void BM_MessageNotificationAgainstBareNotify(benchmark::State& state)
{
    const int count = int(state.range(0));
    orvo::test::TempPreferences preferences;
    QTemporaryDir dir;
    orvo::test::NotificationBus bus(QStringLiteral("notify-bench"));
    QString why;
    if (!bus.start(&why)) return state.SkipWithError(why.toUtf8().constData());
    QThread serviceThread;
    serviceThread.start();
    bus.server.moveToThread(&serviceThread);

    ChatDatabase database(dir.filePath(QStringLiteral("orvo_chat.db")));
    for (int i = 0; i < 20; ++i) {
        ChatsCompanion row = ChatsCompanion::insert(conversationOf(i), QString::fromLatin1(i % 2 ? "group" : "direct"),
                                                    QStringLiteral("[]"), QStringLiteral("{}"), QStringLiteral("[]"),
                                                    QStringLiteral("{}"));
        if (i % 2) row.name = std::optional(QStringLiteral("Team %1").arg(i));
        ChatQueries(database).createChat(row).waitForFinished();
    }
    FreedesktopNotifier notifier(bus.client());
    {
        QEventLoop caps;
        QObject::connect(&notifier, &FreedesktopNotifier::settled, &caps, &QEventLoop::quit);
        caps.exec();
    }
    ChatNotificationService service(database, notifier);

    // The receive path's thread, as the message service's.
    QThread receiveThread;
    receiveThread.start();
    QObject receiver;
    receiver.moveToThread(&receiveThread);

    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            IncomingNotification n;
            n.conversationId = conversationOf(i);
            n.body = QStringLiteral("Message %1: are we still on for the stock count this afternoon?").arg(i);
            n.messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            n.senderId = QStringLiteral("22222222-0000-4000-8000-000000000001");
            n.senderName = QStringLiteral("Anna");

            QEventLoop answered;
            const auto quit = QObject::connect(&notifier, &FreedesktopNotifier::settled, &answered, &QEventLoop::quit);
            double start = threadCpuMicros();
            QMetaObject::invokeMethod(&receiver, [&service, n] { (void)service.showGroupedNotification(n); });
            answered.exec();
            ours.push_back(threadCpuMicros() - start);
            QObject::disconnect(quit);

            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
            start = threadCpuMicros();
            call << QStringLiteral("bare") << uint(0) << QString() << QStringLiteral("Anna") << n.body << QStringList()
                 << QVariantMap() << int(-1);
            QEventLoop bareAnswered;
            QDBusPendingCallWatcher watcher(bus.client().asyncCall(call));
            QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &bareAnswered, &QEventLoop::quit);
            bareAnswered.exec();
            bare.push_back(threadCpuMicros() - start);
        }
    }
    state.counters["notification_median_us"] = percentile(ours, 0.5);
    state.counters["notification_p99_us"] = percentile(ours, 0.99);
    state.counters["bare_median_us"] = percentile(bare, 0.5);
    state.counters["bare_p99_us"] = percentile(bare, 0.99);
    state.counters["median_ratio"] = percentile(ours, 0.5) / std::max(0.001, percentile(bare, 0.5));
    receiveThread.quit();
    receiveThread.wait();
    serviceThread.quit();
    serviceThread.wait();
    bus.server.moveToThread(QThread::currentThread());
}
BENCHMARK(BM_MessageNotificationAgainstBareNotify)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
