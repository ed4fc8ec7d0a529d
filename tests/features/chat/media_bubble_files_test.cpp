// Files of media messages on disk: senders' names made safe, copies that
// never replace a file and never run, the kinds that ask before opening, and
// the thumbnails cache (decoded at the size drawn, hostile sizes refused,
// one still per message, bounded).
#include "app/features/chat/widgets/media_bubble_files.h"
#include "app/features/chat/widgets/media_bubble_thumbnails.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace orvo;

namespace {

// Names, copies and the question of what runs are tested as plain calls on small files in a
// temporary folder. The thumbnails are tested with pictures written on the spot: a first request
// returns nothing and starts the work, pictureReady tells that it ended, and the same request then
// gives the result. The counters of started work show that repeated requests share one run. Tests
// therefore wait for the signal before they read a result.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A fatal assertion may stand only in a function that returns nothing, and it leaves just this
    // helper: the calling test is marked as failed but runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(MediaBubbleFilesTest, SendersNamesBecomeOneSafeFileName)
{
    // Both kinds of slash count as separators and the last element is kept. When that leaves
    // nothing, or only dots, the name becomes "Document". Control characters, the mark that
    // reverses the direction of text, and the colon turn into underscores, while Arabic letters
    // stay as they are.
    const std::vector<std::pair<QString, QString>> cases = {
        {"../../.config/autostart/x.desktop", "x.desktop"},
        {"..\\..\\Windows\\evil.bat", "evil.bat"},
        {"..", "Document"},
        {".", "Document"},
        {"", "Document"},
        {"a/", "Document"},
        {QStringLiteral("bad\u0001name\u202E.txt"), "bad_name_.txt"},
        {"C:report.pdf", "C_report.pdf"},
        {"report.pdf", "report.pdf"},
        {QStringLiteral("تقرير.pdf"), QStringLiteral("تقرير.pdf")},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(MediaBubbleFiles::safeFileName(in), out) << in.toStdString();
    // A long name is cut by bytes on whole characters, keeping its type: a
    // file system takes 255 bytes, and an Arabic or emoji name of 200
    // characters is far more (such a name could not be saved).
    const struct {
        const char* what;
        QString name;
        QString suffix;
    } longNames[] = {
        {"Latin", QString(300, QLatin1Char('a')) + QStringLiteral(".pdf"), QStringLiteral(".pdf")},
        {"Arabic", QString(180, QChar(0x062A)) + QStringLiteral(".pdf"), QStringLiteral(".pdf")},
        {"outside the basic plane", QString::fromUtf8("\xF0\x9F\x93\x84").repeated(90) + QStringLiteral(".txt"),
         QStringLiteral(".txt")},
    };
    for (const auto& c : longNames) {
        // The byte lengths before the cut are 304 for the Latin name, 2 × 180 + 4 = 364 for the
        // Arabic one and 4 × 90 + 4 = 364 for the last. Staying within 200 leaves room below the
        // 255 for a number added to the name when saving.
        const QString cut = MediaBubbleFiles::safeFileName(c.name);
        EXPECT_LE(cut.toUtf8().size(), 200) << c.what;
        EXPECT_TRUE(cut.endsWith(c.suffix)) << c.what;
        EXPECT_FALSE(cut.contains(QChar(QChar::ReplacementCharacter))) << c.what;
        // Characters outside the basic plane take two units in a QString. Half of such a pair does
        // not survive the way to UTF-8 and back, so a cut in the wrong place shows up as a
        // difference.
        EXPECT_EQ(QString::fromUtf8(cut.toUtf8()), cut) << c.what << ": a character split in two";
    }
}

TEST(MediaBubbleFilesTest, SavingNeverReplacesAFileAndKeepsTheMessageTime)
{
    QTemporaryDir dir;
    const QString downloads = dir.filePath(QStringLiteral("Downloads"));
    const QString source = dir.filePath(QStringLiteral("doc_1_report.pdf"));
    writeFile(source, "%PDF-1.4 first");
    // The source is made executable on purpose; otherwise the check on the copies would hold even
    // if permissions were simply carried over.
    QFile(source).setPermissions(QFile(source).permissions() | QFileDevice::ExeOwner);
    // A time of whole seconds, which can be compared exactly with the one read back from the file.
    const QDateTime sent(QDate(2025, 3, 7), QTime(14, 5, 9));
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const MediaSaveResult r = MediaBubbleFiles::saveCopy(source, downloads, QStringLiteral("report.pdf"), sent);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        names << QFileInfo(r.path).fileName();
        EXPECT_EQ(QFileInfo(r.path).lastModified(), sent);
        EXPECT_FALSE(QFileInfo(r.path).isExecutable()) << "a copy never runs";
    }
    // The number is added to the last name tried and not to the original one: "report.pdf" is
    // taken, then "report_1.pdf" is taken, and the third copy becomes "report_1_2.pdf".
    EXPECT_EQ(names, QStringList({"report.pdf", "report_1.pdf", "report_1_2.pdf"}));

    // A sender's path lands in Downloads as its last element only.
    const MediaSaveResult climbing =
        MediaBubbleFiles::saveCopy(source, downloads, QStringLiteral("../../.config/autostart/x.desktop"), std::nullopt);
    ASSERT_TRUE(climbing.ok());
    EXPECT_EQ(climbing.path, QDir(downloads).filePath(QStringLiteral("x.desktop")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral(".config/autostart/x.desktop"))));
    // The copied bytes are those of the PDF, so it is the name's ending that makes this file count
    // as one that runs.
    EXPECT_TRUE(MediaBubbleFiles::runsWhenOpened(climbing.path));

    // Two pictures of one second: the second gets "_1", the first stays.
    const QString picture = dir.filePath(QStringLiteral("a.jpg"));
    writeFile(picture, "second");
    // The target name is taken beforehand by a file with other bytes, so a copy written over it
    // would be noticed when it is read back below.
    writeFile(QDir(downloads).filePath(MediaBubbleFiles::savedImageName(sent)), "first");
    const MediaSaveResult second = MediaBubbleFiles::saveCopy(picture, downloads, MediaBubbleFiles::savedImageName(sent), sent);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(QFileInfo(second.path).fileName(), "orvo_image_2025-03-07_14-05-09_1.jpg");
    QFile first(QDir(downloads).filePath(QStringLiteral("orvo_image_2025-03-07_14-05-09.jpg")));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "first");

    EXPECT_EQ(MediaBubbleFiles::saveCopy(dir.filePath(QStringLiteral("missing")), downloads, "m", {}).error,
              "Source file not found");
    // The source exists here, so the error comes from the empty downloads folder alone.
    EXPECT_EQ(MediaBubbleFiles::saveCopy(source, QString(), "m", {}).error, "Could not access downloads directory");
}

TEST(MediaBubbleFilesTest, NamesOfSavedVideosAndWhatAsksBeforeOpening)
{
    EXPECT_EQ(MediaBubbleFiles::savedVideoName("/c/video_1.mp4", 1700000000123), "orvo_video_1700000000123.mp4");
    // The message id goes before the number when there is one, and a source without an ending
    // gives a name without one.
    EXPECT_EQ(MediaBubbleFiles::savedVideoName("/c/clip", 5, "m1"), "orvo_video_m1_5");
    QTemporaryDir dir;
    struct Case {
        QString name;
        QByteArray bytes;
        bool asks;
    };
    // Either the name or the content is enough to ask. The .sh and .AppImage files have content
    // that says nothing, "setup.EXE" shows that upper case counts too, and "script" has no ending,
    // so its first line has to decide.
    const std::vector<Case> cases = {
        {"x.desktop", "[Desktop Entry]\nExec=sh\n", true},
        {"run.sh", "echo", true},
        {"setup.EXE", "MZ", true},
        {"script", "#!/bin/sh\nrm -rf ~\n", true},
        {"tool.AppImage", "x", true},
        {"report.pdf", "%PDF-1.4\n", false},
        {"notes.txt", "hello", false},
        {"photo.jpg", "\xFF\xD8\xFF", false},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        writeFile(path, c.bytes);
        EXPECT_EQ(MediaBubbleFiles::runsWhenOpened(path), c.asks) << c.name.toStdString();
    }
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    QFile(plain).setPermissions(QFile(plain).permissions() | QFileDevice::ExeOwner);
    writeFile(plain, "x");
    // The name and the content are those of a plain text file, so the owner's execute permission
    // is the one reason left for it to ask.
    QFile(plain).setPermissions(QFile(plain).permissions() | QFileDevice::ExeOwner);
    EXPECT_TRUE(MediaBubbleFiles::runsWhenOpened(plain));
}

class MediaBubbleThumbnailsTest : public ::testing::Test {
protected:
    // Writes a real JPEG in one flat colour, so the decoder has a proper header and picture to
    // read. The path is valid as long as the fixture's temporary folder.
    QString picture(const QString& name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(MediaBubbleThumbnailsTest, DecodesOnceAtTheSizeDrawnAndKnowsThePictureSize)
{
    MediaBubbleThumbnails thumbnails;
    const QString path = picture(QStringLiteral("p.jpg"), {2000, 1000});
    QSignalSpy ready(&thumbnails, &MediaBubbleThumbnails::pictureReady);
    // Nothing is there yet, so the first request returns an empty image and starts the decode. The
    // second one comes while that runs and must not start another.
    EXPECT_TRUE(thumbnails.picture(QStringLiteral("m1"), path, {280, 200}).isNull());
    EXPECT_TRUE(thumbnails.picture(QStringLiteral("m1"), path, {280, 200}).isNull());
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(thumbnails.decodesStarted(), 1) << "one decode while one runs";
    EXPECT_EQ(ready.at(0).at(0).toString(), "m1");
    EXPECT_TRUE(ready.at(0).at(1).toBool()) << "the size became known";
    EXPECT_EQ(thumbnails.pictureSize(path), QSize(2000, 1000));
    const QImage image = thumbnails.picture(QStringLiteral("m1"), path, {280, 200});
    ASSERT_FALSE(image.isNull());
    // To cover 280 by 200, the picture is scaled by the larger of 280 / 2000 = 0.14 and 200 / 1000
    // = 0.2, which gives 400 by 200. The smaller factor would leave part of the box empty.
    EXPECT_EQ(image.size(), QSize(400, 200)) << "a cover of the box, not the whole picture";
    EXPECT_EQ(thumbnails.decodesStarted(), 1);
}

TEST_F(MediaBubbleThumbnailsTest, RefusesHostileSizesAndUndecodableFiles)
{
    MediaBubbleThumbnails thumbnails;
    // A PNG header that claims 30000 × 30000 pixels: refused before decoding.
    QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") + QByteArray::fromHex("00007530000075300806000000");
    png += QByteArray(64, '\0');
    const QString huge = dir_.filePath(QStringLiteral("huge.png"));
    writeFile(huge, png);
    const QString junk = dir_.filePath(QStringLiteral("junk.jpg"));
    writeFile(junk, "not a picture");
    QSignalSpy ready(&thumbnails, &MediaBubbleThumbnails::pictureReady);
    (void)thumbnails.picture(QStringLiteral("a"), huge, {100, 100});
    (void)thumbnails.picture(QStringLiteral("b"), junk, {100, 100});
    // A failure is signalled through pictureReady as well, so a waiting caller hears of it, and
    // failed() then tells it apart from a picture that arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == 2; }, 5000));
    EXPECT_TRUE(thumbnails.failed(huge));
    EXPECT_TRUE(thumbnails.failed(junk));
    EXPECT_TRUE(thumbnails.pictureSize(huge).isEmpty());
}

TEST_F(MediaBubbleThumbnailsTest, OneStillPerMessageHoweverOftenItIsAsked)
{
    MediaBubbleThumbnails thumbnails;
    // Atomic, so the count holds whichever thread the maker is called on.
    std::atomic<int> made{0};
    const QString stills = dir_.filePath(QStringLiteral("video_thumbnails"));
    thumbnails.setStillMaker(
        [&](const QString&, const QString& output) {
            ++made;
            QImage image(32, 18, QImage::Format_RGB32);
            image.fill(Qt::red);
            return image.save(output, "JPG");
        },
        stills);
    const QString video = dir_.filePath(QStringLiteral("clip.mp4"));
    writeFile(video, "video bytes");
    QSignalSpy ready(&thumbnails, &MediaBubbleThumbnails::pictureReady);
    // Five requests before the still is there all return an empty path, and the maker may still
    // run just once for them.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(thumbnails.videoStill(QStringLiteral("m-1"), {}, video).isEmpty());
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(made.load(), 1);
    EXPECT_EQ(thumbnails.videoStill(QStringLiteral("m-1"), {}, video), QDir(stills).filePath(QStringLiteral("thumb_m-1.jpg")));
    // A rebuild after a restart finds the file and makes none.
    MediaBubbleThumbnails again;
    // This maker would raise the shared count and report failure. The count staying at 1 shows
    // that the file in the stills folder was used, and the signal still comes although nothing was
    // made.
    again.setStillMaker([&](const QString&, const QString&) { ++made; return false; }, stills);
    QSignalSpy readyAgain(&again, &MediaBubbleThumbnails::pictureReady);
    (void)again.videoStill(QStringLiteral("m-1"), {}, video);
    ASSERT_TRUE(readyAgain.wait(5000));
    EXPECT_EQ(made.load(), 1);
    // An id that is no file name makes nothing.
    EXPECT_TRUE(thumbnails.videoStill(QStringLiteral("../x"), {}, video).isEmpty());
    // The id with a path in it was turned away before any work started, so the count is still that
    // of the first still.
    EXPECT_EQ(thumbnails.stillsStarted(), 1);
}

TEST_F(MediaBubbleThumbnailsTest, TheCacheStaysWithinItsBytes)
{
    // A picture decoded for this box is 200 by 200 at four bytes a pixel, 160,000 bytes. The limit
    // is 307,200, so one fits and two, at 320,000, do not.
    MediaBubbleThumbnails thumbnails(nullptr, 300 * 1024);
    QSignalSpy ready(&thumbnails, &MediaBubbleThumbnails::pictureReady);
    QStringList paths;
    for (int i = 0; i < 6; ++i) paths << picture(QStringLiteral("p%1.jpg").arg(i), {400, 400});
    for (const QString& p : paths) (void)thumbnails.picture(p, p, {200, 200});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == 6; }, 5000));
    int held = 0;
    // An empty image here means the picture is no longer held. The check is an upper limit: it
    // asks that the cache stays within its bytes, not which of the six pictures is kept.
    for (const QString& p : paths) held += thumbnails.picture(p, p, {200, 200}).isNull() ? 0 : 1;
    EXPECT_LE(held, 1) << "160 KiB a picture in 300 KiB";
}

}  // namespace
