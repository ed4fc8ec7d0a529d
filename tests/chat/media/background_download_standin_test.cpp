// Receiving media against the stand-in's storage over the test cluster: the
// sender encrypts and uploads, the recipient's manager downloads, decrypts
// into the chat's folders and acknowledges; a wrong tag, hostile addresses,
// sizes and contents fail with a clear error and leave nothing at the final
// path, and nothing outside the chat's folders ever. Fixtures (pictures,
// videos) are made here, with Qt and Debian's ffmpeg.
#include "chat/media/background_download_manager.h"
#include "chat/media/media_file_decryptor.h"

#include "chat/database/chat_database.h"
#include "chat/database/message_queries.h"
#include "chat/services/group_key_service.h"
#include "chat/services/media_path_resolver.h"
#include "chat/services/status_rpc.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "tests/backend/standin_suite.h"
#include "tests/chat/services/encryption_test_device.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>

namespace orvo::test {
namespace {

using chat::BackgroundDownloadManager;
using chat::Message;

// First path segments allowed below the chat folder; expectNothingOutsideOwnFolders() fails on a
// file under another name, and on one lying directly in the chat folder.
const QStringList kOwnFolders = {"cached_images", "cached_voices", "cached_videos", "cached_documents",
                                 "cached_stickers", "video_thumbnails", "temp_downloads", "cache"};

const QString kSalt = QStringLiteral("test-salt-18-chars");

QString freshId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QByteArray jpegBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// A video made by ffmpeg now; empty when ffmpeg is missing.
QByteArray ffmpegVideo(const QString& folder, const QString& size, const QString& seconds)
{
    // The name holds only the size, so a second video of the same size replaces the first (-y
    // overwrites without asking).
    const QString out = QDir(folder).filePath(QStringLiteral("fixture_%1.mp4").arg(size));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                           QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(size, seconds),
                                           "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", out});
    // waitForFinished() also returns false when the program could not be started, so a missing
    // ffmpeg and a failed encoding both end as an empty array, which callers test for.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The CRC-32 that PNG chunks carry, worked out one bit at a time. Start value and final inversion
// belong to the definition; without them a reader would find the chunk damaged.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        // 0 - (crc & 1) is all ones for a set low bit and 0 for a clear one, so the polynomial is
        // mixed in just when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendBigEndian(QByteArray& bytes, quint32 value)
{
    // Most significant byte first, as PNG wants it: 60000 is 0x0000ea60 and becomes 00 00 ea 60.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.append(char((value >> shift) & 0xff));
}

// A PNG whose well-formed header claims `width` × `height`, with a little data.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // The chunk type stands in the same array as its data because the CRC covers both, but not the
    // length before them.
    QByteArray header("IHDR");
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header.append(QByteArray::fromHex("0802000000"));
    QByteArray bytes = QByteArray::fromHex("89504e470d0a1a0a0000000d") + header;
    appendBigEndian(bytes, crc32(header));
    const QByteArray data = QByteArray("IDAT") + QByteArray::fromHex("789c030000000001");
    // The length counts the data without the four-letter type: the array has 12 bytes here, so 8
    // is written.
    appendBigEndian(bytes, quint32(data.size() - 4));
    bytes.append(data);
    appendBigEndian(bytes, crc32(data));
    return bytes;
}

// One sender (a), one recipient (b) and the recipient's download manager, all against the same
// server. A test usually goes seal(), upload(), receive(), start(), settled(): the object has to
// be in storage, and the row on the server and in the local database, before the manager is asked
// for it.
class BackgroundDownloadStandinTest : public StandinSuite {
protected:
    void SetUp() override
    {
        // Skipping in SetUp() still runs TearDown(), which is why that one checks the server
        // again.
        if (!server) GTEST_SKIP() << startError.toStdString();
        ASSERT_TRUE(home.isValid() && files.isValid());
        docs = QDir(home.path()).filePath(QStringLiteral("chat"));
        // Set for the whole process, not for this object; TearDown() resets it, since the folder
        // is deleted along with the fixture.
        chat::MediaPathResolver::initializeForDatabase(docs);
        a = std::make_unique<Device>(*server, server->createUser(QStringLiteral("sender")));
        b = std::make_unique<Device>(*server, server->createUser(QStringLiteral("recipient")));
        ASSERT_TRUE(a->generate());
        ASSERT_TRUE(b->generate());
        conversation = directConversation(*a, *b);
        // In `files`, not `home`: the sweep in TearDown() looks through `home`, where just the
        // chat's own folders may hold files.
        db = std::make_unique<chat::ChatDatabase>(files.filePath(QStringLiteral("orvo_chat.db")));
        groupKeys = std::make_unique<chat::GroupKeyService>(*b->service, *b->queries, *b->rest, &b->keys, kSalt, b->names());
        decryptor = std::make_unique<chat::EncryptionMediaFileDecryptor>(*b->service, *groupKeys);
        rpc = std::make_unique<chat::StatusRpc>(*b->rest);
        queue = std::make_unique<chat::TransferQueue>(chat::TransferQueue::Options{std::chrono::milliseconds(20),
                                                                                   std::chrono::milliseconds(200),
                                                                                   16 * 1024 * 1024, 3});
        manager = std::make_unique<BackgroundDownloadManager>(BackgroundDownloadManager::Parts{
            *queue, *db, *decryptor, rpc->sender(), b->user.id, QUrl(server->url()), docs});
        initialize();
    }
    void TearDown() override
    {
        if (!server) return;
        // The manager goes before the queue it works on, and both before the sweep, so the files
        // are judged once the two are gone.
        manager.reset();
        queue.reset();
        expectNothingOutsideOwnFolders();
        chat::MediaPathResolver::reset();
    }
    // Waits with the event loop running. The ASSERT leaves just this helper: called from SetUp(),
    // the failure keeps the test body from running; called from a test, the body goes on.
    void initialize()
    {
        auto started = manager->initialize();
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.isFinished(); }, 20000));
    }

    // Every file the test left lies in one of the chat's own folders.
    void expectNothingOutsideOwnFolders()
    {
        // Hidden and System bring in dot files and broken links, so a stray .bashrc would be seen.
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // cached_images/a.jpg has the first segment cached_images and is allowed; a file
            // beside the chat folder gives a path starting with ".." and fails.
            const QString relative = QDir(docs).relativeFilePath(it.next());
            EXPECT_TRUE(!relative.startsWith(QLatin1String("..")) && kOwnFolders.contains(relative.section(u'/', 0, 0)))
                << relative.toStdString();
        }
    }

    // The sender's object in storage; its public address.
    QString upload(const QString& type, const QString& id, const QByteArray& bytes)
    {
        // Plaintext fixtures get the same kind of path, .enc included; whether a medium is
        // encrypted is told by its row, not by its address.
        const QString path = QStringLiteral("encrypted_%1_messages/%2/%3.enc").arg(type, a->user.id, id);
        const auto answer = server->send("POST", QStringLiteral("/storage/v1/object/media_files/") + path, bytes,
                                         server->serviceKey(), {{"Content-Type", "application/octet-stream"}});
        EXPECT_LT(answer.status, 300) << answer.body.toStdString();
        // The upload goes to /object/ with the service key, while the address handed out is the
        // /object/public/ form that the message rows carry.
        return server->url() + QStringLiteral("/storage/v1/object/public/media_files/") + path;
    }
    // `plain` sealed by the sender for this conversation; its IV.
    QString seal(const QByteArray& plain, QByteArray* sealed)
    {
        // Both file names are fixed, so each call overwrites the files of the last; the ciphertext
        // leaves through `sealed`.
        QFile in(files.filePath(QStringLiteral("plain")));
        EXPECT_TRUE(in.open(QIODevice::WriteOnly));
        in.write(plain);
        in.close();
        const QString out = files.filePath(QStringLiteral("sealed"));
        const auto done = await<chat::EncryptedData>([&](QObject* c, auto d) {
            a->service->encryptFileToFile(conversation, a->user.id, in.fileName(), out, b->user.id, c, d);
        });
        EXPECT_TRUE(done.ok()) << done.error.toStdString();
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        *sealed = file.readAll();
        // An empty IV after a failed encryption; the EXPECT above has then already failed the
        // test.
        return done.value ? done.value->iv : QString();
    }
    // The server's row and the recipient's local row of a received medium.
    void receive(const QString& id, const QString& type, const QString& url, const std::optional<QString>& iv,
                 const std::optional<QString>& name = std::nullopt, std::optional<qint64> size = std::nullopt,
                 const QString& group = {}, std::optional<int> epoch = std::nullopt)
    {
        const QString chat = group.isEmpty() ? conversation : group;
        QJsonObject row{{"id", id}, {"conversation_id", chat}, {"sender_id", a->user.id}, {"type", type},
                        {"message_type", type}, {"content", QString()}, {"media_url", url}, {"is_encrypted", bool(iv)},
                        {"status", "sent"}};
        // The epoch goes into the server's row alone; the local row below is stored without one.
        if (epoch) row.insert("encryption_epoch", *epoch);
        const auto answer = server->sendJson("POST", QStringLiteral("/rest/v1/messages"), QJsonDocument(QJsonArray{row}),
                                             server->serviceKey());
        ASSERT_LT(answer.status, 300) << answer.body.toStdString();
        auto m = chat::MessagesCompanion::insert(id, chat, a->user.id, type, QStringLiteral("delivered"),
                                                 QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
        // mediaPath starts as the remote address and is replaced by a path relative to the chat
        // folder once the file is stored.
        m.mediaPath = std::optional<QString>(url);
        m.iv = iv;
        m.isEncrypted = bool(iv);
        m.originalFilename = name;
        m.mediaSize = size;
        (void)chat::MessageQueries(*db).sendMessage(m).result();
    }
    // Needs a row stored by receive() before; an unknown id leaves nothing to dereference.
    Message local(const QString& id) { return *chat::MessageQueries(*db).getMessageById(id).result(); }
    Message settled(const QString& id)
    {
        // Only these two states end the wait. A cancelled or paused download would run into the 60
        // s limit, which fails the test but still returns the row as it is.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const Message m = local(id);
            return m.downloadStatus == QStringLiteral("completed") || m.downloadStatus == QStringLiteral("failed");
        }, 60000));
        return local(id);
    }
    QJsonObject serverRow(const QString& id)
    {
        return server->send("GET", QStringLiteral("/rest/v1/messages?id=eq.") + id, {}, server->serviceKey())
            .json().array().first().toObject();
    }
    // Returns what the manager returns: the message id, which doubles as the task id, or nothing
    // when the download is refused at once.
    std::optional<QString> start(const QString& id, const QString& type, const QString& url,
                                 std::optional<qint64> size = std::nullopt)
    {
        return manager->startMediaDownload({}, url, id, type, {size, false});
    }
    QString docsFile(const QString& relative) const { return QDir(docs).filePath(relative); }

    QTemporaryDir home;
    QTemporaryDir files;
    QString docs;
    std::unique_ptr<Device> a;
    std::unique_ptr<Device> b;
    QString conversation;
    std::unique_ptr<chat::ChatDatabase> db;
    std::unique_ptr<chat::GroupKeyService> groupKeys;
    std::unique_ptr<chat::EncryptionMediaFileDecryptor> decryptor;
    std::unique_ptr<chat::StatusRpc> rpc;
    std::unique_ptr<chat::TransferQueue> queue;
    std::unique_ptr<BackgroundDownloadManager> manager;
};

TEST_F(BackgroundDownloadStandinTest, EncryptedImageIsStoredRelativeAcknowledgedAndTheTempFileGone)
{
    const QString id = freshId();
    QByteArray sealed;
    const QByteArray plain = jpegBytes(64, 48);
    const QString iv = seal(plain, &sealed);
    const QString url = upload(QStringLiteral("image"), id, sealed);
    receive(id, QStringLiteral("image"), url, iv);
    ASSERT_EQ(start(id, QStringLiteral("image"), url), id);
    const Message done = settled(id);
    ASSERT_EQ(done.downloadStatus, QStringLiteral("completed")) << done.downloadError.value_or(QString()).toStdString();
    const QString relative = QStringLiteral("cached_images/image_%1.jpg").arg(id);
    // The row holds a path relative to the chat folder, so docsFile() is needed to open the file.
    EXPECT_EQ(done.mediaPath, relative);
    QFile file(docsFile(relative));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), plain);
    // settled() follows the local row only; the server is told separately, so its row is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !serverRow(id).value("media_downloaded_at").isNull(); }, 20000));
    // Hidden files are listed too, so a leftover with a leading dot would fail this.
    EXPECT_TRUE(QDir(manager->tempFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(BackgroundDownloadStandinTest, AGroupImageOpensWithTheKeyOfItsEpoch)
{
    const QString group = freshId();
    // The group and its two accepted members are put on the server first:
    // ensureGroupEncryptionForSend() is given just the user and the group id.
    ASSERT_LT(server->sendJson("POST", QStringLiteral("/rest/v1/conversations"),
                               QJsonDocument(QJsonObject{{"id", group}, {"is_group", true}, {"created_by", a->user.id}}),
                               server->serviceKey()).status, 300);
    QJsonArray members;
    for (const QString& user : {a->user.id, b->user.id})
        members.append(QJsonObject{{"conversation_id", group}, {"user_id", user},
                                   {"role", user == a->user.id ? "admin" : "member"}, {"invite_status", "accepted"}});
    ASSERT_LT(server->sendJson("POST", QStringLiteral("/rest/v1/participants"), QJsonDocument(members), server->serviceKey()).status, 300);
    // The sender's own service. The fixture's groupKeys belongs to the recipient's device, and the
    // test passes no key between the two.
    chat::GroupKeyService senderGroups(*a->service, *a->queries, *a->rest, &a->keys, kSalt, a->names());
    const auto send = await<chat::GroupSendKey>([&](QObject* c, auto d) {
        senderGroups.ensureGroupEncryptionForSend(a->user.id, group, c, d);
    });
    ASSERT_TRUE(send.ok()) << send.error.toStdString();
    const QByteArray plain = jpegBytes(40, 30);
    QFile in(files.filePath(QStringLiteral("group_plain")));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.write(plain);
    in.close();
    const QString out = files.filePath(QStringLiteral("group_sealed"));
    const auto sealed = await<chat::EncryptedData>([&](QObject* c, auto d) {
        a->service->encryptFileToFileWithGroupKey(send.value->groupKey, in.fileName(), out, c, d);
    });
    ASSERT_TRUE(sealed.ok()) << sealed.error.toStdString();
    QFile sealedFile(out);
    ASSERT_TRUE(sealedFile.open(QIODevice::ReadOnly));
    const QString id = freshId();
    const QString url = upload(QStringLiteral("image"), id, sealedFile.readAll());
    // The message carries the IV, the group and the epoch, not the key: the recipient has to find
    // that by itself, or the file would not open.
    receive(id, QStringLiteral("image"), url, sealed.value->iv, std::nullopt, std::nullopt, group, send.value->epoch);
    ASSERT_EQ(start(id, QStringLiteral("image"), url), id);
    const Message done = settled(id);
    ASSERT_EQ(done.downloadStatus, QStringLiteral("completed")) << done.downloadError.value_or(QString()).toStdString();
    QFile file(docsFile(QStringLiteral("cached_images/image_%1.jpg").arg(id)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), plain);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !serverRow(id).value("media_downloaded_at").isNull(); }, 20000));
}

TEST_F(BackgroundDownloadStandinTest, APlaintextMediumIsMovedNotDecryptedAndItsNameStaysInTheFolder)
{
    // By the expected names, separators and control characters become "_" and leading dots go:
    // "../../.bashrc" would be ".._.._.bashrc" and ends as "_.._.bashrc". A name of dots alone
    // leaves nothing, so the id names the file.
    const struct {
        const char* name;
        QString expected;  // below "cached_documents/", after "doc_<id>_"; empty: "document_<id>.bin"
    } cases[] = {{"../../.bashrc", "_.._.bashrc"}, {"a/b.pdf", "a_b.pdf"}, {"..", ""}, {"report\x01.pdf", "report_.pdf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = freshId();
        const QByteArray plain("plain document bytes");
        const QString url = upload(QStringLiteral("document"), id, plain);
        // No IV, so both rows say not encrypted and the bytes must arrive unchanged.
        receive(id, QStringLiteral("document"), url, std::nullopt, QString::fromUtf8(c.name));
        ASSERT_EQ(start(id, QStringLiteral("document"), url), id);
        const Message done = settled(id);
        ASSERT_EQ(done.downloadStatus, QStringLiteral("completed")) << done.downloadError.value_or(QString()).toStdString();
        const QString name = c.expected.isEmpty() ? QStringLiteral("document_%1.bin").arg(id)
                                                  : QStringLiteral("doc_%1_%2").arg(id, c.expected);
        EXPECT_EQ(done.mediaPath, QStringLiteral("cached_documents/") + name);
        QFile file(docsFile(*done.mediaPath));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), plain);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !serverRow(id).value("media_downloaded_at").isNull(); }, 20000));
    }
    const QString longId = freshId();
    const QString url = upload(QStringLiteral("document"), longId, "x");
    // 304 characters, above the 255 bytes that common file systems allow for one name; the
    // shortened name has to keep the id in front and the extension at the end.
    receive(longId, QStringLiteral("document"), url, std::nullopt, QString(300, u'n') + QStringLiteral(".pdf"));
    ASSERT_EQ(start(longId, QStringLiteral("document"), url), longId);
    const Message done = settled(longId);
    ASSERT_EQ(done.downloadStatus, QStringLiteral("completed"));
    EXPECT_TRUE(done.mediaPath->startsWith(QStringLiteral("cached_documents/doc_") + longId));
    EXPECT_TRUE(done.mediaPath->endsWith(QStringLiteral(".pdf")));
    EXPECT_LT(done.mediaPath->size(), 200);
}

TEST_F(BackgroundDownloadStandinTest, AReceivedVideoGetsItsThumbnailAndRealDimensions)
{
    const QByteArray video = ffmpegVideo(files.path(), QStringLiteral("640x360"), QStringLiteral("2"));
    if (video.isEmpty()) GTEST_SKIP() << "ffmpeg could not make the fixture";
    const QString id = freshId();
    QByteArray sealed;
    const QString iv = seal(video, &sealed);
    const QString url = upload(QStringLiteral("video"), id, sealed);
    // The declared size is that of the plain video, while what is downloaded is the sealed file.
    receive(id, QStringLiteral("video"), url, iv, std::nullopt, video.size());
    ASSERT_EQ(start(id, QStringLiteral("video"), url, video.size()), id);
    const Message done = settled(id);
    ASSERT_EQ(done.downloadStatus, QStringLiteral("completed")) << done.downloadError.value_or(QString()).toStdString();
    EXPECT_EQ(done.mediaPath, QStringLiteral("cached_videos/video_%1.mp4").arg(id));
    // The thumbnail and its dimensions may be written after the row is already completed, so they
    // get a wait of their own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return local(id).videoThumbnailDimensions.has_value(); }, 20000));
    const Message stored = local(id);
    EXPECT_EQ(stored.videoThumbnailPath, QStringLiteral("video_thumbnails/thumb_%1.jpg").arg(id));
    // The video's own size, not the thumbnail's, which is 320 x 180 below. Compared as objects, so
    // key order and spacing in the stored text do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(stored.videoThumbnailDimensions->toUtf8()).object(),
              (QJsonObject{{"width", 640}, {"height", 360}}));
    QImageReader thumb(docsFile(*stored.videoThumbnailPath));
    EXPECT_EQ(thumb.format(), QByteArray("jpeg"));
    EXPECT_EQ(thumb.size(), QSize(320, 180));
    if (const QString shots = qEnvironmentVariable("ORVO_SCREENSHOTS"); !shots.isEmpty())
        QFile::copy(docsFile(*stored.videoThumbnailPath), QDir(shots).filePath(QStringLiteral("received_video_thumbnail.jpg")));
}

TEST_F(BackgroundDownloadStandinTest, AWrongTagLeavesNoFileAndTellsTheServer)
{
    const QString id = freshId();
    QByteArray sealed;
    const QString iv = seal(jpegBytes(32, 32), &sealed);
    // One bit flipped three bytes from the end: length, IV and key stay right, so it is left to
    // the integrity check to notice.
    sealed[sealed.size() - 3] = char(sealed[sealed.size() - 3] ^ 0x40);
    const QString url = upload(QStringLiteral("image"), id, sealed);
    receive(id, QStringLiteral("image"), url, iv);
    ASSERT_EQ(start(id, QStringLiteral("image"), url), id);
    const Message done = settled(id);
    EXPECT_EQ(done.downloadStatus, QStringLiteral("failed"));
    EXPECT_TRUE(done.downloadError->startsWith(QStringLiteral("Decryption failed: "))) << done.downloadError->toStdString();
    EXPECT_FALSE(QFile::exists(docsFile(QStringLiteral("cached_images/image_%1.jpg").arg(id))));
    // The whole folder is listed, not just the expected name, so a partial file under another name
    // is caught as well.
    EXPECT_TRUE(QDir(docsFile(QStringLiteral("cached_images"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return serverRow(id).value("status").toString() == QStringLiteral("decryption_failed"); }, 20000))
        << QJsonDocument(serverRow(id)).toJson().toStdString();
}

// The recipient's keyring is locked when the file arrives (the conversation's
// key not in memory): nothing is wrong with the file, so the row is not
// marked failed, the sender hears of no failure (which would spend its
// re-seals), and nothing is left behind; started again once the keyring
// reads, the download ends with the file.
TEST_F(BackgroundDownloadStandinTest, AKeyringThatCannotBeReadLeavesTheFileToDownloadAgain)
{
    const QString id = freshId();
    QByteArray sealed;
    const QByteArray plain = jpegBytes(48, 32);
    const QString iv = seal(plain, &sealed);
    const QString url = upload(QStringLiteral("image"), id, sealed);
    receive(id, QStringLiteral("image"), url, iv);
    // On the recipient's keys alone, and after seal(), which works on the sender's device. The
    // number is high (1,048,576) so that repeated loads keep failing until it is set to 0 below.
    b->keys.failLoads = 1 << 20;
    ASSERT_EQ(start(id, QStringLiteral("image"), url), id);
    // settled() will not do here: it waits for completed or failed, and this download must end as
    // cancelled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return local(id).downloadStatus != QStringLiteral("downloading"); }, 60000));
    const Message stopped = local(id);
    EXPECT_EQ(stopped.downloadStatus, QStringLiteral("cancelled")) << stopped.downloadError.value_or(QString()).toStdString();
    EXPECT_TRUE(stopped.downloadError.value_or(QString()).startsWith(QStringLiteral("The chat's keys cannot be read")))
        << stopped.downloadError.value_or(QString()).toStdString();
    EXPECT_TRUE(QDir(docsFile(QStringLiteral("cached_images"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(manager->tempFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The filter includes the message id, so reports for other messages in the same log do not
    // count.
    EXPECT_EQ(chat::DiagnosticLogBuffer::lines().filter(QStringLiteral("DECRYPTION_FAILED: Reporting to server for message: ") + id).size(), 0);
    EXPECT_EQ(serverRow(id).value("status").toString(), QStringLiteral("sent"));

    // Same row, same id, no new receive(): the retry has to work from what the cancelled download
    // left in place.
    b->keys.failLoads = 0;
    manager->retryDownload(id);
    const Message done = settled(id);
    ASSERT_EQ(done.downloadStatus, QStringLiteral("completed")) << done.downloadError.value_or(QString()).toStdString();
    QFile file(docsFile(QStringLiteral("cached_images/image_%1.jpg").arg(id)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), plain);
    EXPECT_EQ(serverRow(id).value("status").toString(), QStringLiteral("sent"));
}

TEST_F(BackgroundDownloadStandinTest, HostileContentsFailWithAClearErrorAndNoFile)
{
    // Cut in half, the file keeps its JPEG header, so it takes decoding the picture data to show
    // the damage.
    QByteArray truncated = jpegBytes(200, 200);
    truncated.chop(truncated.size() / 2);
    QByteArray random(4096, Qt::Uninitialized);
    for (char& c : random) c = char(QRandomGenerator::global()->bounded(256));
    // Comes back empty without ffmpeg; the random bytes then take its place in the table, as they
    // are no picture either.
    const QByteArray mp4 = ffmpegVideo(files.path(), QStringLiteral("64x64"), QStringLiteral("1"));
    // Each case names a different error, so a file refused for the wrong reason fails the test.
    // The claimed 60000 x 60000 would be 3.6 billion pixels, some 14 GB at four bytes each, though
    // the file itself has 53 bytes.
    const struct {
        const char* label;
        QString type;
        QByteArray bytes;
        const char* error;
    } cases[] = {{"truncated JPEG", "image", truncated, "Picture unreadable"},
                 {"PNG claiming 60000 x 60000", "image", pngClaiming(60000, 60000), "Picture too large: 60000 x 60000"},
                 {"MP4 named .jpg", "image", mp4.isEmpty() ? random : mp4, "Not a picture"},
                 {"empty file", "image", QByteArray(), "is empty"},
                 {"random bytes as video", "video", random, "Not a playable video"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString id = freshId();
        const QString url = upload(c.type, id, c.bytes);
        receive(id, c.type, url, std::nullopt);
        ASSERT_EQ(start(id, c.type, url), id);
        const Message done = settled(id);
        EXPECT_EQ(done.downloadStatus, QStringLiteral("failed"));
        EXPECT_TRUE(done.downloadError->contains(QLatin1String(c.error))) << done.downloadError->toStdString();
        // The row still holds the remote address, not a local path that was never filled.
        EXPECT_TRUE(done.mediaPath->startsWith(QLatin1String("http")));
        const QString folder = docsFile(c.type == QLatin1String("image") ? QStringLiteral("cached_images") : QStringLiteral("cached_videos"));
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(BackgroundDownloadStandinTest, AnAddressOutsideTheBucketIsNeverRequested)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    int connections = 0;
    // The slot counts and never takes the connection, so hasPendingConnections() at the end
    // catches one as well.
    QObject::connect(&listener, &QTcpServer::newConnection, [&] { ++connections; });
    const QString id = freshId();
    const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(listener.serverPort());
    receive(id, QStringLiteral("image"), url, std::nullopt);
    // Refused before anything is queued: no request can follow.
    EXPECT_EQ(start(id, QStringLiteral("image"), url), std::nullopt);
    EXPECT_FALSE(queue->isLive(id));
    const Message done = settled(id);
    EXPECT_EQ(done.downloadStatus, QStringLiteral("failed"));
    EXPECT_TRUE(done.downloadError->contains(QLatin1String("not a media object of this backend")));
    // A connection made meanwhile would be noticed only through the event loop; let it be
    // delivered before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(connections, 0);
    EXPECT_FALSE(listener.hasPendingConnections());
}

TEST_F(BackgroundDownloadStandinTest, SizesPastTheLimitOrTheDeclaredSizeStopTheDownload)
{
    const QString big = freshId();
    const QString url = upload(QStringLiteral("video"), big, "tiny");
    // The object is four bytes; the declared 101 x 1,048,576 = 105,906,176 alone has to be enough
    // for the refusal.
    receive(big, QStringLiteral("video"), url, std::nullopt, std::nullopt, 101 * 1048576);
    EXPECT_EQ(start(big, QStringLiteral("video"), url, 101 * 1048576), std::nullopt);
    EXPECT_TRUE(local(big).downloadError->contains(QLatin1String("above the video limit")));

    const QString lying = freshId();
    const QString served = upload(QStringLiteral("video"), lying, QByteArray(5 * 1000 * 1000, 'v'));
    // The opposite lie: 1,000 bytes declared, 5,000,000 served. The start is accepted, so the
    // download itself has to be stopped. The error shows the limit used, the declared 1,000 plus
    // 16.
    receive(lying, QStringLiteral("video"), served, std::nullopt, std::nullopt, 1000);
    ASSERT_EQ(start(lying, QStringLiteral("video"), served, 1000), lying);
    const Message done = settled(lying);
    EXPECT_EQ(done.downloadStatus, QStringLiteral("failed"));
    EXPECT_TRUE(done.downloadError->contains(QLatin1String("File larger than the allowed 1016 bytes")))
        << done.downloadError->toStdString();
    EXPECT_TRUE(QDir(manager->tempFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(BackgroundDownloadStandinTest, ALiveTaskIsNotStartedTwice)
{
    const QString id = freshId();
    const QString url = upload(QStringLiteral("image"), id, jpegBytes(16, 16));
    receive(id, QStringLiteral("image"), url, std::nullopt);
    ASSERT_EQ(start(id, QStringLiteral("image"), url), id);
    ASSERT_TRUE(queue->pause(id));  // held live while the second start asks
    // The second call answers with the id of the live task, not with a refusal, and adds nothing
    // to the queue.
    EXPECT_EQ(start(id, QStringLiteral("image"), url), id);
    EXPECT_EQ(queue->allTasks().size(), 1);
    ASSERT_TRUE(queue->resume(id));
    EXPECT_EQ(settled(id).downloadStatus, QStringLiteral("completed"));
}

TEST_F(BackgroundDownloadStandinTest, ProgressIsWrittenAtMostEvery750MsButAlwaysAtTheEnd)
{
    const QString id = freshId();
    // Just a row to write to; no download is started, and the updates are handed to the manager
    // directly.
    receive(id, QStringLiteral("image"), QStringLiteral("https://example.invalid/x"), std::nullopt);
    qint64 now = 1000;
    // The test's own clock: `now` moves only when the test adds to it, so real elapsed time plays
    // no part.
    manager->setClock([&] { return now; });
    chat::TaskProgressUpdate update;
    update.task.taskId = id;
    const auto report = [&](double p) {
        update.progress = p;
        manager->onDownloadProgress(update);
        // A write is queued on the database thread: wait until it has run.
        (void)chat::MessageQueries(*db).getMessageById(id).result();
    };
    // Written at 1000. The reports at 1300 and 1600 come 300 and 600 ms after that write and are
    // dropped; the one at 1800 is 800 ms after it and goes through.
    report(0.01);
    now += 300;
    report(0.02);
    now += 300;
    report(0.03);
    EXPECT_DOUBLE_EQ(local(id).downloadProgress.value_or(-1), 0.01);
    now += 200;
    report(0.04);
    EXPECT_DOUBLE_EQ(local(id).downloadProgress.value_or(-1), 0.04) << "750 ms after the last write";
    // No time has passed since the last write, so it is the value 1.0 alone that gets this one
    // stored.
    report(1.0);
    EXPECT_DOUBLE_EQ(local(id).downloadProgress.value_or(-1), 1.0);
}

TEST_F(BackgroundDownloadStandinTest, LateUpdatesNeverUndoACompletedRowAndSentinelsMapToStatuses)
{
    const QString id = freshId();
    receive(id, QStringLiteral("image"), QStringLiteral("https://x.invalid/a"), std::nullopt);
    chat::MessageTransferState state(*db);
    const auto status = [&] { return local(id).downloadStatus.value_or(QString()); };
    chat::TaskProgressUpdate progress;
    progress.task.taskId = id;
    // Negative progress stands for a status, not for a fraction; this one leaves the row at
    // downloading.
    progress.progress = -5;
    manager->onDownloadProgress(progress);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status() == QStringLiteral("downloading"); }, 5000))
        << "a paused sentinel keeps it downloading";
    chat::TaskStatusUpdate paused;
    paused.task.taskId = id;
    paused.status = chat::TaskStatus::paused;
    manager->onDownloadStatusChanged(paused);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == QStringLiteral("paused"); }, 5000));

    // From here the row is completed; waitForFinished() makes sure of it before the late updates
    // arrive.
    state.updateMessageAfterDownload(id, QStringLiteral("cached_images/image_%1.jpg").arg(id)).waitForFinished();
    // Emptied so that the count below starts from the late updates alone.
    chat::DiagnosticLogBuffer::clear();
    for (const chat::TaskStatus late : {chat::TaskStatus::canceled, chat::TaskStatus::failed, chat::TaskStatus::paused}) {
        chat::TaskStatusUpdate update;
        update.task.taskId = id;
        update.status = late;
        manager->onDownloadStatusChanged(update);
    }
    progress.progress = -1;
    manager->onDownloadProgress(progress);
    // Three late statuses and one late progress make four lines. Waiting for all four shows that
    // each was handled and ignored; checking the row alone could pass before they were looked at.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return chat::DiagnosticLogBuffer::lines().filter(QStringLiteral("IGNORE_LATE_STATUS: ") + id).size() == 4;
    }, 5000));
    EXPECT_EQ(status(), QStringLiteral("completed"));
}

TEST_F(BackgroundDownloadStandinTest, AnAwaitedDownloadAnswersWhetherTheFileWasStored)
{
    const QString id = freshId();
    const QString url = upload(QStringLiteral("sticker"), id, pngClaiming(64, 64));
    receive(id, QStringLiteral("sticker"), url, std::nullopt);
    // The PNG's data is no picture of that size: refused, and answered so.
    auto refused = manager->downloadAndProcessMedia({}, url, id, QStringLiteral("sticker"), std::nullopt);
    // result() blocks until the future is finished, so the event loop is run first: work that
    // needs this thread could not go on otherwise.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.isFinished(); }, 30000));
    EXPECT_FALSE(refused.result());
    EXPECT_EQ(settled(id).downloadStatus, QStringLiteral("failed"));

    const QString good = freshId();
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QByteArray webp;
    QBuffer buffer(&webp);
    buffer.open(QIODevice::WriteOnly);
    // Qt writes WebP through a plugin; without it the save fails and the test stops here with the
    // package's name.
    ASSERT_TRUE(image.save(&buffer, "WEBP")) << "Qt's WebP writer (qt6-image-formats-plugins)";
    const QString stickerUrl = upload(QStringLiteral("sticker"), good, webp);
    receive(good, QStringLiteral("sticker"), stickerUrl, std::nullopt);
    auto stored = manager->downloadAndProcessMedia({}, stickerUrl, good, QStringLiteral("sticker"), webp.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored.isFinished(); }, 30000));
    EXPECT_TRUE(stored.result());
    EXPECT_EQ(local(good).mediaPath, QStringLiteral("cached_stickers/sticker_%1.webp").arg(good));
}

TEST_F(BackgroundDownloadStandinTest, AtStartRowsLeftUnfinishedAreRepaired)
{
    // Three rows that an earlier run could leave: never started, caught in mid-download, and
    // marked failed although its file is there.
    const QString never = freshId();
    const QString stuck = freshId();
    const QString present = freshId();
    for (const QString& id : {never, stuck, present}) receive(id, QStringLiteral("image"), QStringLiteral("https://x.invalid/a"), std::nullopt);
    chat::MessageTransferState state(*db);
    state.updateMessageDownloadStatus(never, chat::DownloadStatus::pending).waitForFinished();
    // Says downloading under a task id that was never put in the queue, as after a crash.
    state.updateMessageDownloadStatus(stuck, chat::DownloadStatus::downloading, {0.0, stuck, std::nullopt}).waitForFinished();
    const QString relative = QStringLiteral("cached_images/image_%1.jpg").arg(present);
    QDir().mkpath(docsFile(QStringLiteral("cached_images")));
    QFile file(docsFile(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpegBytes(8, 8));
    file.close();
    // The path first and the failed status last, so the row ends up failed whatever the first
    // update does to the status.
    state.updateMessageMediaFields(present, relative, {}).waitForFinished();
    state.updateMessageDownloadStatus(present, chat::DownloadStatus::failed).waitForFinished();

    // A new manager on the same queue and database plays the restart and finds the three rows as
    // they stand.
    manager = std::make_unique<BackgroundDownloadManager>(BackgroundDownloadManager::Parts{
        *queue, *db, *decryptor, rpc->sender(), b->user.id, QUrl(server->url()), docs});
    initialize();
    ASSERT_TRUE(QTest::qWaitFor([&] { return local(present).downloadStatus == QStringLiteral("completed"); }, 20000));
    // Pending was never a running download, so the row is left as it is, neither failed nor
    // completed.
    EXPECT_EQ(local(never).downloadStatus, QStringLiteral("pending"));
    EXPECT_EQ(local(stuck).downloadStatus, QStringLiteral("failed"));
    EXPECT_EQ(local(stuck).downloadError, QStringLiteral("Download interrupted - please retry"));
}

}  // namespace
}  // namespace orvo::test
