// Where received media may go and what a stored path may reach: the rules
// for ids, kinds, sizes and document names, and the path resolver with the
// forms it stores ("cache:", relative, stale absolute) and the paths from
// outside it refuses.
#include "chat/media/media_download_rules.h"
#include "chat/media/media_file_place.h"
#include "chat/media/video_probe.h"
#include "chat/services/media_path_resolver.h"
#include "chat/services/message_forwarder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo::chat {
namespace {

// A well-formed id shared by the rule tests; the expected file names are built from it.
const QString kId = QStringLiteral("0b6f3c1e-8d2a-4f5b-9c7e-1a2b3c4d5e6f");

// A finished download takes its final name in one step: whatever stops the
// move, the file already there stays whole.
TEST(MediaFilePlaceTest, AMoveThatFailsLeavesTheOlderFileWhole)
{
    // True only if every byte was written. The file closes when the helper returns, so its content
    // is complete for whoever opens it next.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // A file that can't be opened gives a marker instead of an empty array, so a lost file can't
    // pass for an empty one.
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    };
    enum class Staged { file, missing, folder };
    // One success and three ways to stop the move: nothing staged, a folder staged in place of a
    // file, and a folder already sitting under the final name.
    const struct {
        const char* name;
        Staged staged;
        bool folderInTheWay;
        bool moved;
    } cases[] = {
        {"replaces the older file", Staged::file, false, true},
        {"staged file gone", Staged::missing, false, false},
        {"staged is a folder", Staged::folder, false, false},
        {"a folder holds the final name", Staged::file, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no staged or target file carries over from the one
        // before.
        QTemporaryDir dir;
        const QString staged = dir.filePath(QStringLiteral(".staged"));
        const QString target = dir.filePath(QStringLiteral("image.jpg"));
        if (c.folderInTheWay) {
            ASSERT_TRUE(QDir().mkpath(target));
            // The file inside gives the blocking folder some content, whose survival is checked
            // after the failed move.
            ASSERT_TRUE(write(QDir(target).filePath(QStringLiteral("inside")), "kept"));
        } else {
            ASSERT_TRUE(write(target, "older"));
        }
        if (c.staged == Staged::file) ASSERT_TRUE(write(staged, "newer"));
        if (c.staged == Staged::folder) ASSERT_TRUE(QDir().mkpath(staged));
        QString error;
        // Result and error text must agree: the text stays empty exactly when the move succeeded.
        EXPECT_EQ(replaceFileAtomically(staged, target, &error), c.moved);
        EXPECT_EQ(error.isEmpty(), c.moved) << error.toStdString();
        if (c.moved) {
            EXPECT_EQ(read(target), "newer");
            EXPECT_FALSE(QFile::exists(staged));
        } else if (c.folderInTheWay) {
            EXPECT_EQ(read(QDir(target).filePath(QStringLiteral("inside"))), "kept");
            // When the target blocks the move, the staged file must survive too, so the finished
            // download isn't lost.
            EXPECT_EQ(read(staged), "newer");
        } else {
            EXPECT_EQ(read(target), "older");
        }
    }
}

// Each refusal has a single cause: first a good kind with a climbing id, then a good id with an
// unknown kind. Both give no target and fill in the error text.
TEST(MediaDownloadRulesTest, IdsAndKindsAreCheckedBeforeAnyFileName)
{
    QString error;
    EXPECT_FALSE(MediaDownloadRules::targetFor(QStringLiteral("image"), QStringLiteral("../x"), std::nullopt, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Not a message id")));
    EXPECT_FALSE(MediaDownloadRules::targetFor(QStringLiteral("gif"), kId, std::nullopt, &error));
    EXPECT_EQ(error, QStringLiteral("Unsupported message type: gif"));
    // Voice and audio share a folder and differ only in the name's prefix. A document for which no
    // name is passed ends in .bin.
    const struct {
        const char* type;
        const char* folder;
        QString name;
    } cases[] = {{"image", "cached_images", "image_" + kId + ".jpg"},   {"voice", "cached_voices", "voice_" + kId + ".m4a"},
                 {"audio", "cached_voices", "audio_" + kId + ".m4a"},   {"video", "cached_videos", "video_" + kId + ".mp4"},
                 {"sticker", "cached_stickers", "sticker_" + kId + ".webp"}, {"document", "cached_documents", "document_" + kId + ".bin"}};
    for (const auto& c : cases) {
        const auto target = MediaDownloadRules::targetFor(QLatin1String(c.type), kId, std::nullopt, &error);
        ASSERT_TRUE(target) << c.type;
        EXPECT_EQ(target->folder, QLatin1String(c.folder));
        EXPECT_EQ(target->fileName, c.name);
    }
}

// Separators and control characters become underscores, while dots and spaces at the front are
// dropped. So "../../.bashrc" loses its first two dots and keeps the rest as "_.._.bashrc". Names
// with nothing usable left, such as ".." or "/", give an empty string, as does a null one.
TEST(MediaDownloadRulesTest, DocumentNamesBecomeSafeBaseNames)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {{"report.pdf", "report.pdf"},   {"../../.bashrc", "_.._.bashrc"}, {"a/b.pdf", "a_b.pdf"},
                 {"a\\b.pdf", "a_b.pdf"},        {"..", ""},                       {"/", ""},
                 {"tab\there.txt", "tab_here.txt"}, {"  .hidden ", "hidden"},       {QString(), ""}};
    for (const auto& c : cases) EXPECT_EQ(MediaDownloadRules::safeDocumentName(c.in), c.out) << c.in.toStdString();
    // The limit counts UTF-8 bytes, not characters: these 300 letters take two bytes each, 600
    // before the ending. Shortening must keep ".pdf" and must not split a letter, which would show
    // up as a replacement character.
    const QString longName = MediaDownloadRules::safeDocumentName(QString(300, u'\u00e9') + QStringLiteral(".pdf"));
    EXPECT_LE(longName.toUtf8().size(), MediaDownloadRules::kMaxNameBytes);
    EXPECT_TRUE(longName.endsWith(QStringLiteral(".pdf")));
    EXPECT_FALSE(longName.contains(QChar::ReplacementCharacter));
}

// The bound is the declared size plus 16 bytes, or the kind's own maximum plus 16 when no size is
// declared: a document declared as 1000 may bring 1016. A declared size is compared with the
// maximum before the 16 are added, so an image of exactly 10 MiB passes and one byte more is
// refused. A negative size is refused, not treated as unknown, and an unknown kind has no bound at
// all.
TEST(MediaDownloadRulesTest, DownloadsAreBoundedByTheKindAndTheDeclaredSize)
{
    const qint64 mib = MediaDownloadRules::kMiB;
    const struct {
        const char* type;
        std::optional<qint64> declared;
        std::optional<qint64> max;
    } cases[] = {{"image", std::nullopt, 10 * mib + 16}, {"image", 10 * mib, 10 * mib + 16}, {"image", 10 * mib + 1, std::nullopt},
                 {"document", 1000, 1016},           {"video", 100 * mib, 100 * mib + 16}, {"video", 101 * mib, std::nullopt},
                 {"voice", std::nullopt, 25 * mib + 16}, {"sticker", std::nullopt, mib + 16}, {"video", -1, std::nullopt},
                 {"gif", std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        QString refusal;
        EXPECT_EQ(MediaDownloadRules::maxDownloadBytes(QLatin1String(c.type), c.declared, &refusal), c.max)
            << c.type << ' ' << c.declared.value_or(-99);
    }
}

// The resolver keeps its folders in static state, so SetUp points it at a fresh folder and
// TearDown resets it for the next test. The chat folder lies one level below the temporary one,
// which leaves room for files that are outside the chat but still cleaned up. The cache path can
// be read only after initialization.
class MediaPathResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        docs = QDir(dir.path()).filePath(QStringLiteral("chat"));
        MediaPathResolver::initializeForDatabase(docs);
        cache = MediaPathResolver::cachePath();
    }
    void TearDown() override { MediaPathResolver::reset(); }
    QTemporaryDir dir;
    QString docs;
    QString cache;
};

TEST_F(MediaPathResolverTest, StoredFormsResolveBothWaysAndTheCacheIsPrivate)
{
    EXPECT_EQ(cache, QDir(docs).filePath(QStringLiteral("cache")));
    // The mask keeps just the read bits for group and others; both must be off.
    EXPECT_EQ(QFile::permissions(cache) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // An old absolute path is cut at its known folder and set under the current one:
    // "/home/old/Documents/cached_images/a.jpg" keeps "cached_images/a.jpg". The absolute sticker
    // path and the web address come back unchanged. Paths that climb out give an empty string,
    // even when they begin in a known folder: "cached_images/../../x" ends one level above the
    // chat folder.
    const struct {
        QString stored;
        QString resolved;
    } cases[] = {{"cached_images/a.jpg", docs + "/cached_images/a.jpg"},
                 {"cache:pick/a.jpg", cache + "/pick/a.jpg"},
                 {"/home/old/Documents/cached_images/a.jpg", docs + "/cached_images/a.jpg"},
                 {"/old/cached_stickers/s.webp", "/old/cached_stickers/s.webp"},
                 {"https://x/y", "https://x/y"},
                 {"../../etc/passwd", ""},
                 {"cache:../x", ""},
                 {"cached_images/../../x", ""},
                 {"/old/cached_images/../../../etc/passwd", ""}};
    for (const auto& c : cases) EXPECT_EQ(MediaPathResolver::resolve(c.stored), c.resolved) << c.stored.toStdString();
    EXPECT_EQ(MediaPathResolver::toRelative(cache + "/pick/a.jpg"), QStringLiteral("cache:pick/a.jpg"));
    // The cache folder's name begins the other folders' names: no mix-up.
    EXPECT_EQ(MediaPathResolver::toRelative(docs + "/cached_images/a.jpg"), QStringLiteral("cached_images/a.jpg"));
    // An absolute path already under the current folder must come back as it is, not be set under
    // it a second time.
    EXPECT_EQ(MediaPathResolver::resolve(docs + "/cached_images/a.jpg"), docs + "/cached_images/a.jpg");
}

// resolveOwn is stricter than resolve: it also looks at where a path really leads. The link lies
// in cached_images by name but points to a file outside, so it is refused. "../secret" names that
// same existing file, so its refusal can't come from the file being absent.
TEST_F(MediaPathResolverTest, AReceivedPathCountsOnlyInsideTheChatsFolders)
{
    // Opening a file for writing doesn't create its parent folders, so the folder has to come
    // first.
    QDir().mkpath(docs + "/cached_images");
    QFile own(docs + "/cached_images/a.jpg");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    QFile outside(dir.filePath(QStringLiteral("secret")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    ASSERT_TRUE(QFile::link(outside.fileName(), docs + "/cached_images/link.jpg"));
    EXPECT_EQ(MediaPathResolver::resolveOwn(QStringLiteral("cached_images/a.jpg")), own.fileName());
    for (const QString& stored : {QStringLiteral("../../etc/passwd"), QStringLiteral("/etc/passwd"), QStringLiteral("cache:../x"),
                                  QStringLiteral("../secret"), QStringLiteral("cached_images/link.jpg"), QStringLiteral("cache:a")})
        EXPECT_EQ(MediaPathResolver::resolveOwn(stored), QString()) << stored.toStdString();
}

// Readiness depends on the download status, on the resolved file being present and on who sent the
// message. A peer's path must stay inside the chat's folders, while the user's own message may
// name a picked file elsewhere.
TEST_F(MediaPathResolverTest, MediaIsReadyToForwardOnlyWhenItsResolvedFileIsHere)
{
    const QString me = QStringLiteral("me");
    QDir().mkpath(docs + "/cached_voices");
    QDir().mkpath(docs + "/cached_videos");
    // Opening for writing is enough to create these files, and they stay empty. The .enc file
    // exists on purpose: the sealed voice must be refused for its ending, not for a missing file.
    for (const char* name : {"cached_voices/v.m4a", "cached_voices/v.m4a.enc", "cached_videos/m.mp4"}) {
        QFile file(QDir(docs).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The defaults describe a finished download without a thumbnail, so each case spells out only
    // what sets it apart.
    const auto message = [](const char* type, const char* sender, std::optional<QString> path, const char* status = "completed",
                            std::optional<QString> thumb = std::nullopt) {
        Message m;
        m.type = QLatin1String(type);
        m.senderId = QLatin1String(sender);
        m.mediaPath = std::move(path);
        m.downloadStatus = QString::fromLatin1(status);
        m.videoThumbnailPath = std::move(thumb);
        return m;
    };
    // The expected value for the picked file is computed, because that file need not exist on
    // every machine. A thumbnail counts only if the message names one: a named but missing
    // thumbnail blocks forwarding, no thumbnail path at all doesn't.
    const struct {
        const char* label;
        Message m;
        bool ready;
    } cases[] = {{"gif without a file", message("gif", "peer", std::nullopt), true},
                 {"received voice, relative", message("voice", "peer", "cached_voices/v.m4a"), true},
                 {"voice still sealed", message("voice", "peer", "cached_voices/v.m4a.enc"), false},
                 {"still downloading", message("voice", "peer", "cached_voices/v.m4a", "downloading"), false},
                 {"remote address", message("image", "peer", "https://x/y.jpg"), false},
                 {"received /etc/passwd", message("document", "peer", "/etc/passwd"), false},
                 {"received climbing path", message("document", "peer", "../../etc/passwd"), false},
                 {"own picked file", message("document", "me", "/etc/hostname"), QFileInfo(QStringLiteral("/etc/hostname")).isFile()},
                 {"video, thumbnail missing", message("video", "peer", "cached_videos/m.mp4", "completed", "video_thumbnails/t.jpg"), false},
                 {"video without thumbnail", message("video", "peer", "cached_videos/m.mp4"), true}};
    for (const auto& c : cases) EXPECT_EQ(MessageForwarder::isMediaReadyForForward(c.m, me), c.ready) << c.label;
}

// The ratio is printed with two decimals, 1920 / 1080 giving 1.78. It is left out of the JSON and
// ignored by equality: changing it to 2.0 still leaves two 640x360 values equal.
TEST(VideoDimensionsTest, TextJsonEqualityAndAFileThatIsNoVideo)
{
    EXPECT_EQ(VideoDimensions::fallback().toString(), QStringLiteral("VideoDimensions(1920x1080, ratio: 1.78)"));
    EXPECT_EQ(VideoDimensions::of(640, 360).toJson(), (QJsonObject{{"width", 640}, {"height", 360}}));
    VideoDimensions other = VideoDimensions::of(640, 360);
    other.aspectRatio = 2.0;
    EXPECT_EQ(other, VideoDimensions::of(640, 360));
    QTemporaryDir dir;
    // The name ends in .mp4 while the content is a text playlist, so the probe has to judge by
    // content, not by the ending.
    QFile playlist(dir.filePath(QStringLiteral("list.mp4")));
    ASSERT_TRUE(playlist.open(QIODevice::WriteOnly));
    playlist.write("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:9/x.ts\n#EXT-X-ENDLIST\n");
    // Closing flushes the text to disk before the probe opens the file by its path.
    playlist.close();
    QString error;
    EXPECT_FALSE(VideoProbe::dimensions(playlist.fileName(), &error)) << "a playlist is no video container";
    EXPECT_FALSE(error.isEmpty());
    // The error text may still hold the playlist's message, so only the empty result is checked
    // for the missing file.
    EXPECT_FALSE(VideoProbe::dimensions(dir.filePath(QStringLiteral("missing.mp4")), &error));
}

}  // namespace
}  // namespace orvo::chat
