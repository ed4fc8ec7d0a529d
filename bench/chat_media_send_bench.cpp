// A's 20 MB video to B through the stand-in on loopback: the time from
// `sendVideoMessage` to the local row "sent" (stored, encrypted file to file,
// uploaded, the server row inserted), against a bare AES-256-GCM of the same
// file through EVP plus a raw POST of the bytes, the two interleaved so both
// see the same load (aim: median at most 1.5x). Then one 200 MB file's send
// with the growth of resident memory over it (peak less the start).
// Runs against a stand-in on the test cluster (ORVO_TEST_PG_*).
#include "chat/crypto/crypto_primitives.h"
#include "tests/chat/services/media_sending_fixture.h"
#include "tests/support/temp_preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using orvo::test::StandinProcess;
using orvo::test::sender_standin::MediaFiles;
using orvo::test::sender_standin::MediaUser;
using orvo::test::sender_standin::SendingUser;

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The row is read every 5 ms: a 20 MB send takes seconds. With `untilUploading`
// it ends when the upload has started, and cancels it.
bool sendUntilSent(MediaUser& a, const QString& conversation, const QString& path, bool untilUploading = false)
{
    orvo::chat::MediaSendOptions options;
    options.providedMessageId = newId();
    QFuture<bool> started = a.media->sendVideoMessage(std::nullopt, conversation, 5000, path, std::nullopt, QSize(1280, 720),
                                                      options, QFileInfo(path).size());
    const QString id = *options.providedMessageId;
    bool sent = false;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (started.isFinished() && !started.result()) return loop.quit();
        const auto row = orvo::chat::MessageQueries(*a.database).getMessageById(id).result();
        if (row && (row->status == QStringLiteral("sent") || (untilUploading && row->uploadStatus == QStringLiteral("uploading")))) {
            sent = true;
            loop.quit();
        }
        if (row && row->uploadStatus == QStringLiteral("failed")) loop.quit();
    });
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    if (untilUploading) (void)a.uploads->cancelUpload(id);
    return sent;
}

// Kilobytes of /proc/self/status's `field` ("VmRSS", "VmHWM").
long statusKb(const char* field);

// Resident growth in MB over `work`: the peak from now, less the start.
double lastPeakMb = 0;
template <class Work>
double residentGrowthMb(Work work)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKb("VmRSS");
    if (!work()) return -1;
    lastPeakMb = double(statusKb("VmHWM")) / 1024.0;
    return double(statusKb("VmHWM") - before) / 1024.0;
}

bool bareSend(StandinProcess& server, const StandinProcess::User& user, QNetworkAccessManager& network,
              const QString& path, const QString& out)
{
    const orvo::chat::SecureBytes key = orvo::chat::CryptoPrimitives::randomBytes(32);
    const QByteArray iv = orvo::chat::CryptoPrimitives::randomBytes(orvo::chat::CryptoPrimitives::kIvSize).toByteArray();
    if (orvo::chat::CryptoPrimitives::encryptFile(path, out, key, iv) <= 0) return false;
    QNetworkRequest request(QUrl(server.url() + QStringLiteral("/storage/v1/object/media_files/encrypted_video_messages/%1/%2.enc")
                                                    .arg(user.id, newId())));
    request.setRawHeader("Authorization", "Bearer " + user.accessToken);
    request.setRawHeader("Content-Type", "application/octet-stream");
    auto* file = new QFile(out);
    file->open(QIODevice::ReadOnly);
    QNetworkReply* reply = network.post(request, file);
    file->setParent(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return code == 200;
}

// Kilobytes of /proc/self/status's `field` ("VmRSS", "VmHWM").
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    return 0;
}

void BM_SendVideo20MB(benchmark::State& state)
{
    orvo::test::TempPreferences preferences;
    StandinProcess server;
    QString error;
    if (!server.start({}, &error)) return state.SkipWithError("no stand-in");
    MediaUser a(server, server.createUser(QStringLiteral("anna")));
    SendingUser b(server, server.createUser(QStringLiteral("ben")));
    if (!a.generateKeys() || !b.generateKeys()) return state.SkipWithError("no keys");
    orvo::test::Device opener(server, a.user);
    orvo::test::Device peer(server, b.user);
    const QString conversation = orvo::test::directConversation(opener, peer);
    QTemporaryDir dir;
    MediaFiles files(dir.path());
    const QString video = files.bytes(QStringLiteral("video.mp4"), 20 * 1024 * 1024);
    QNetworkAccessManager network;
    const int runs = int(state.range(0));
    std::vector<double> sends, bares;
    double growth20 = 0;
    double growth200 = 0;
    for (auto _ : state) {
        // One of each first: keys fetched and cached, connections open.
        if (!sendUntilSent(a, conversation, files.bytes(QStringLiteral("warm.mp4"), 1000)) ||
            !bareSend(server, a.user, network, video, dir.filePath(QStringLiteral("bare.enc"))))
            return state.SkipWithError("warm-up send failed");
        QElapsedTimer clock;
        for (int i = 0; i < runs; ++i) {
            clock.start();
            if (!sendUntilSent(a, conversation, video)) return state.SkipWithError("send failed");
            sends.push_back(double(clock.nsecsElapsed()) / 1e6);
            clock.start();
            if (!bareSend(server, a.user, network, video, dir.filePath(QStringLiteral("bare.enc"))))
                return state.SkipWithError("bare send failed");
            bares.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        growth20 = residentGrowthMb([&] { return sendUntilSent(a, conversation, video); });
        const QString large = files.bytes(QStringLiteral("large.mp4"), 200 * 1024 * 1024);
        growth200 = residentGrowthMb([&] { return sendUntilSent(a, conversation, large, true); });
        state.counters["rss_peak_mb"] = lastPeakMb;
        if (growth20 < 0 || growth200 < 0) return state.SkipWithError("memory runs failed");
    }
    state.counters["send_median_ms"] = median(sends);
    state.counters["bare_median_ms"] = median(bares);
    state.counters["median_ratio"] = median(sends) / std::max(1e-9, median(bares));
    state.counters["rss_growth_20mb_send_mb"] = growth20;
    state.counters["rss_growth_200mb_prepare_mb"] = growth200;
}
BENCHMARK(BM_SendVideo20MB)->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
