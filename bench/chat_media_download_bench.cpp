// A 20 MB received video, sealed with AES-256-GCM: decryption into its final
// file (the download's path: streamed through a temporary name, then renamed)
// against bare EVP AES-256-GCM on the same bytes in memory (aim at least 0.5x
// its throughput); and `startMediaDownload` to "completed" through the
// stand-in's storage on loopback against a bare GET of the object plus that
// decryption (aim at most 1.5x), with the peak extra memory of the download
// (aim at most twice the file). A synced copy of the same bytes shows the
// disk's share. The video is made by ffmpeg at start. Runs
// against a stand-in on the test cluster (ORVO_TEST_PG_*).
#include "chat/crypto/crypto_primitives.h"
#include "chat/database/chat_database.h"
#include "chat/database/message_queries.h"
#include "chat/media/background_download_manager.h"
#include "chat/media/media_file_decryptor.h"
#include "chat/services/media_path_resolver.h"
#include "tests/backend/standin_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sys/resource.h>

#include <memory>

namespace {

using namespace orvo;

const chat::SecureBytes kKey(QByteArray(32, '\x5a'));
const QByteArray kIv(12, '\x17');

// Decrypts with the bench's key on a pool thread, as the real service's worker does.
class FixedKeyDecryptor final : public chat::MediaFileDecryptor {
public:
    // The request is ignored, since key and IV are fixed. An exception must not leave the worker,
    // so it is turned into its message; an empty string stands for success. The continuation is
    // bound to `context`, so `done` runs on that object's thread and not on the pool thread.
    void decryptToFile(const QString& input, const QString& output, const chat::MediaDecryptionRequest&, QObject* context,
                       Done done) override
    {
        QtConcurrent::run([input, output] {
            try {
                chat::CryptoPrimitives::decryptFile(input, output, kKey, kIv);
                return QString();
            } catch (const std::exception& e) {
                return QString::fromUtf8(e.what());
            }
        }).then(context, [done](const QString& error) {
            done(error.isEmpty() ? chat::CryptoOutcome<bool>::success(true) : chat::CryptoOutcome<bool>::failure(error));
        });
    }
};

// Everything the benchmarks share: the running server, the uploader, and the sealed video both as
// a file and in memory. Check `ok` before using any other field, because an early return in
// setup() leaves the later ones empty.
struct Setup {
    test::StandinProcess server;
    test::StandinProcess::User user;
    QTemporaryDir dir;
    QString sealedPath;
    QByteArray sealed;
    QString url;
    bool ok = false;
};
// Held by pointer so that main() can destroy it at a chosen moment instead of at static
// destruction.
std::unique_ptr<Setup> shared;

// On Linux `ru_maxrss` is in KiB and is a high-water mark that never falls, so a difference of two
// readings shows only growth beyond the earlier peak: 150,000 then 190,000 gives 40,000 KiB, about
// 39 MB.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Builds the shared state on the first call and returns the same object afterwards. `shared` is
// assigned before the steps that can fail, so a failure is remembered too: later benchmarks see
// `ok` false and skip without trying again.
Setup& setup()
{
    if (shared) return *shared;
    shared = std::make_unique<Setup>();
    Setup& s = *shared;
    QString error;
    if (!s.server.start({}, &error)) return s;
    s.user = s.server.createUser(QStringLiteral("bench"));
    const QString video = s.dir.filePath(QStringLiteral("video.mp4"));
    QProcess ffmpeg;
    // The resulting size depends on the encoder, so the benchmarks work from `sealed.size()` and
    // report it as `file_MB` rather than assume a figure.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                           "testsrc2=size=1280x720:rate=30:duration=9", "-pix_fmt", "yuv420p",
                                           "-c:v", "libx264", "-preset", "ultrafast", "-b:v", "27M", "-maxrate", "27M",
                                           "-bufsize", "27M", video});
    // waitForFinished() is also false when ffmpeg could not be started, so a machine without it
    // ends here with `ok` still false.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) return s;
    s.sealedPath = s.dir.filePath(QStringLiteral("video.enc"));
    // The sealed file is the ciphertext followed by a 16-byte tag; the IV is not in it, which is
    // why the message row has to carry it.
    chat::CryptoPrimitives::encryptFile(video, s.sealedPath, kKey, kIv);
    QFile sealed(s.sealedPath);
    if (!sealed.open(QIODevice::ReadOnly)) return s;
    s.sealed = sealed.readAll();
    const QString path = QStringLiteral("encrypted_video_messages/%1/bench.enc").arg(s.user.id);
    const auto answer = s.server.send("POST", QStringLiteral("/storage/v1/object/media_files/") + path, s.sealed,
                                      s.server.serviceKey(), {{"Content-Type", "application/octet-stream"}});
    if (answer.status >= 300) return s;
    // Uploading goes through the object path with the service key, while reading uses the public
    // path, so the bare GET needs no authorization header.
    s.url = s.server.url() + QStringLiteral("/storage/v1/object/public/media_files/") + path;
    s.ok = true;
    return s;
}

// Each iteration inserts a fresh message row, starts the download for it and waits until the row
// reads "completed". The measured time therefore covers transfer, decryption and the database
// updates, plus the polling delay.
void BM_ManagerDownload(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in or no ffmpeg");
    QTemporaryDir docs;
    chat::MediaPathResolver::initializeForDatabase(docs.path());
    chat::ChatDatabase db(docs.filePath(QStringLiteral("orvo_chat.db")));
    chat::TransferQueue queue;
    FixedKeyDecryptor decryptor;
    chat::BackgroundDownloadManager manager(
        {queue, db, decryptor, {}, s.user.id, QUrl(s.server.url()), docs.path()});
    // qWaitFor keeps this thread's events running while the manager initializes; blocking on the
    // future could stall work that needs this thread.
    auto started = manager.initialize();
    (void)QTest::qWaitFor([&] { return started.isFinished(); }, 20000);
    const QString conversation = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Read after setup() has loaded the sealed bytes and the manager is up, so neither counts as
    // memory of the download.
    const long before = peakKiB();
    for (auto _ : state) {
        // Preparing the row is left out of the timing. A new id per iteration keeps a row already
        // marked "completed" from ending the wait at once.
        state.PauseTiming();
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto m = chat::MessagesCompanion::insert(id, conversation, s.user.id, QStringLiteral("video"),
                                                 QStringLiteral("delivered"), QStringLiteral("{}"), QStringLiteral("[]"),
                                                 QStringLiteral("[]"));
        // The row carries what opening the file needs besides the key: its URL, the encrypted flag
        // and the IV in Base64.
        m.mediaPath = std::optional<QString>(s.url);
        m.isEncrypted = true;
        m.iv = std::optional<QString>(chat::CryptoPrimitives::toBase64(kIv));
        (void)chat::MessageQueries(db).sendMessage(m).result();
        state.ResumeTiming();
        // The size passed is that of the plain video, the sealed size less the 16-byte tag:
        // 20,000,016 sealed bytes give 20,000,000.
        if (!manager.startMediaDownload({}, s.url, id, QStringLiteral("video"), {qint64(s.sealed.size() - 16), true}))
            return state.SkipWithError("not started");
        bool done = false;
        (void)QTest::qWaitFor([&] {
            // Polled between rounds of event processing, which lets replies and the decryptor's
            // continuation run on this thread. "failed" also ends the wait, with `done` still
            // false, so a broken download is reported at once and not after 60 seconds.
            const auto row = chat::MessageQueries(db).getMessageById(id).result();
            done = row && row->downloadStatus == QStringLiteral("completed");
            return done || (row && row->downloadStatus == QStringLiteral("failed"));
        }, 60000);
        if (!done) return state.SkipWithError("download failed");
    }
    state.counters["file_MB"] = double(s.sealed.size()) / 1e6;
    state.counters["peak_extra_MB"] = double(peakKiB() - before) / 1024.0;
    // Each benchmark in this file counts the sealed size per iteration, so their throughput
    // figures compare directly.
    state.SetBytesProcessed(state.iterations() * s.sealed.size());
}

// The baseline for the manager: transfer first, then decryption on this same thread, with no
// database or queue between them.
void BM_BareGetPlusDecrypt(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in or no ffmpeg");
    QTemporaryDir dir;
    QNetworkAccessManager network;
    for (auto _ : state) {
        QFile part(dir.filePath(QStringLiteral("got.enc")));
        part.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(s.url)));
        // Chunks go to disk as they arrive, so the body is not gathered in memory.
        QObject::connect(reply, &QNetworkReply::readyRead, [&] { part.write(reply->readAll()); });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // `finished` is emitted once; entering the loop after it had fired would wait forever.
        if (!reply->isFinished()) loop.exec();
        // Picks up bytes still buffered in the reply. The file is then closed so that its last
        // writes are flushed before decryptFile() opens it by name.
        part.write(reply->readAll());
        part.close();
        reply->deleteLater();
        chat::CryptoPrimitives::decryptFile(part.fileName(), dir.filePath(QStringLiteral("plain.mp4")), kKey, kIv);
    }
    state.SetBytesProcessed(state.iterations() * s.sealed.size());
}

void BM_DecryptIntoFinalFile(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in or no ffmpeg");
    QTemporaryDir dir;
    // Staged in the same directory as the final name, so the rename stays within one file system
    // and copies no data.
    const QString staged = dir.filePath(QStringLiteral(".incoming.part"));
    const QString final = dir.filePath(QStringLiteral("video.mp4"));
    for (auto _ : state) {
        chat::CryptoPrimitives::decryptFile(s.sealedPath, staged, kKey, kIv);
        // QFile::rename() refuses to replace an existing file, and from the second iteration on
        // the previous result is there.
        QFile::remove(final);
        QFile::rename(staged, final);
    }
    state.SetBytesProcessed(state.iterations() * s.sealed.size());
}

// The disk's share: the same bytes copied through a temporary name and made
// durable, as the decryption's output is before it takes its name.
void BM_BareSyncedCopy(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in or no ffmpeg");
    QTemporaryDir dir;
    for (auto _ : state) {
        QSaveFile out(dir.filePath(QStringLiteral("copy.bin")));
        out.open(QIODevice::WriteOnly);
        out.write(s.sealed);
        // QSaveFile remembers earlier errors: if open() or write() failed, commit() returns false,
        // so this one check covers all three calls.
        if (!out.commit()) return state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(state.iterations() * s.sealed.size());
}

void BM_BareEvpInMemory(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in or no ffmpeg");
    // Ciphertext without the trailing tag. GCM plaintext has the same length, so `out` needs no
    // spare room; it is allocated once, outside the timed loop.
    const qsizetype body = s.sealed.size() - 16;
    QByteArray out(body, Qt::Uninitialized);
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, kKey.data(), reinterpret_cast<const unsigned char*>(kIv.constData()));
        int len = 0;
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(s.sealed.constData()), int(body));
        // The expected tag has to be set before EVP_DecryptFinal_ex, which compares it with the
        // one computed over the data and returns 1 only on a match.
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, const_cast<char*>(s.sealed.constData() + body));
        const bool ok = EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &len) == 1;
        // Freed before the result is looked at, so the error return does not leak the context.
        EVP_CIPHER_CTX_free(ctx);
        if (!ok) return state.SkipWithError("tag refused");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * s.sealed.size());
}

}  // namespace

// The download first: its peak memory is measured before the others raise it.
BENCHMARK(BM_ManagerDownload)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
// Real time is used because much of the work happens on pool threads, in the server process or on
// the disk, which this thread's processor time would not show.
BENCHMARK(BM_BareGetPlusDecrypt)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DecryptIntoFinalFile)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BareSyncedCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BareEvpInMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The server and temporary directory are torn down while the QCoreApplication still exists;
    // left to static destruction, they would go after it.
    shared.reset();
    return 0;
}
