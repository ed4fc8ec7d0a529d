// The attachment rules and document kinds as tables: size limits on real
// files, the MIME table, size texts, captions, voice durations and the kind
// label, icon and colour of both variants.
#include "app/features/chat/models/attachment_rules.h"
#include "app/features/chat/models/document_kinds.h"
#include "app/features/chat/models/media_preview_decoder.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Checks the attachment rules, the document kinds and the preview decoder as rows of input and
// expected answer, with no fixture and no window. Tests about size limits work on real files:
// sizedFile gives a file its length on disk, because pickMedia is handed paths only and has to
// find the sizes itself. A test that needs files owns a QTemporaryDir, so the paths made in it are
// good only until that test returns. Rows are mostly checked with EXPECT and print their name or
// value, so one bad row is named and the rest still run.
QString sizedFile(const QTemporaryDir& dir, const QString& name, qint64 bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Sets the length without writing the content, so the row of 104'857'601 bytes needs no buffer
    // of that size.
    EXPECT_TRUE(file.resize(bytes));
    return path;
}

// The limit itself still passes. Pictures may have 10 × 1'048'576 = 10'485'760 bytes and videos
// 100 × 1'048'576 = 104'857'600; one byte more is skipped.
TEST(AttachmentRulesTable, LimitsPassAtTheLimitAndSkipAbove)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        qint64 bytes;
        bool kept;
    } cases[] = {
        {"at.jpg", 10'485'760, true},    {"over.jpg", 10'485'761, false},
        {"at.mp4", 104'857'600, true},   {"over.MOV", 104'857'601, false},
        {"small.png", 1, true},          {"big.heic", 12 * 1'048'576, false},
    };
    for (const Case& c : cases) {
        // One file for each call, so the list holds one item or none and allSkipped has to be the
        // exact opposite of kept.
        const MediaPick pick = AttachmentRules::pickMedia({sizedFile(dir, QString::fromLatin1(c.name), c.bytes)});
        EXPECT_EQ(pick.items.size(), c.kept ? 1u : 0u) << c.name;
        EXPECT_EQ(pick.allSkipped, !c.kept) << c.name;
    }
    // The five bytes hold no video data, so isVideo can only come from the file's name.
    EXPECT_TRUE(AttachmentRules::pickMedia({sizedFile(dir, QStringLiteral("v.mp4"), 5)}).items[0].isVideo);
}

TEST(AttachmentRulesTable, OneValidAndOneTooLargeKeepsTheValidOneWithoutMessage)
{
    QTemporaryDir dir;
    const QString ok = sizedFile(dir, QStringLiteral("ok.jpg"), 1000);
    const QString big = sizedFile(dir, QStringLiteral("big.jpg"), 12 * 1'048'576);
    // The good file stands between one that is too large and one that does not exist: neither may
    // end the loop early, and neither raises allSkipped while one item is kept.
    const MediaPick pick = AttachmentRules::pickMedia({big, ok, dir.filePath(QStringLiteral("gone.jpg"))});
    ASSERT_EQ(pick.items.size(), 1u);
    EXPECT_EQ(pick.items[0].path, ok);
    EXPECT_FALSE(pick.allSkipped);
    EXPECT_FALSE(AttachmentRules::pickMedia({}).allSkipped);  // nothing chosen: no message either
}

// The extension is what follows the last dot, in any case: "x.tar.rar" is looked up as rar and
// "REPORT.PDF" as pdf. An extension the table lacks gives application/octet-stream.
TEST(AttachmentRulesTable, DocumentMimeTypes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"REPORT.PDF", "application/pdf"},
        {"notes", "application/octet-stream"},
        {"a.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"deck.pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"x.tar.rar", "application/x-rar-compressed"},
        {"photo.JPEG", "image/jpeg"},
        {"song.m4a", "audio/mp4"},
        {"data.bin", "application/octet-stream"},
        {"pdf", "application/pdf"},  // no ".": the whole name is the extension
    };
    for (const auto& [name, mime] : cases)
        EXPECT_EQ(AttachmentRules::documentMimeType(QString::fromLatin1(name)), QLatin1String(mime)) << name;
}

// Units step by 1024 and carry one decimal, except plain bytes. The unit is chosen by the byte
// count and not by the rounded text: 1'048'575 / 1024 is 1023.999, so it reads "1024.0 KB" and not
// "1.0 MB".
TEST(AttachmentRulesTable, SizeTexts)
{
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 B"},           {1023, "1023 B"},      {1024, "1.0 KB"},         {1536, "1.5 KB"},
        {1'048'575, "1024.0 KB"}, {10'485'760, "10.0 MB"}, {1'073'741'824, "1.0 GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(AttachmentRules::fileSizeText(bytes), QLatin1String(text)) << bytes;
}

TEST(AttachmentRulesTable, DocumentTooLarge)
{
    EXPECT_FALSE(AttachmentRules::documentTooLarge(10'485'760));
    EXPECT_TRUE(AttachmentRules::documentTooLarge(10'485'761));
    // 11'000'000 / 1'048'576 is 10.49, shown as 10.5.
    EXPECT_EQ(AttachmentRules::documentTooLargeText(11'000'000),
              QStringLiteral("The selected document (10.5 MB) exceeds the maximum size of 10 MB.\n\nPlease select a smaller file."));
}

TEST(AttachmentRulesTable, CaptionsAndDurations)
{
    // U+E000 is a private use character. View-once travels as this mark at the end of the caption,
    // and stands alone when there is no caption.
    const QString marker(QChar(0xE000));
    EXPECT_EQ(AttachmentRules::entryCaption(std::nullopt, true), marker);
    EXPECT_EQ(AttachmentRules::entryCaption(std::nullopt, false), QString());
    // Without a caption the entry holds an empty string, while the service gets no value at all;
    // the two must not be mixed up.
    EXPECT_EQ(AttachmentRules::serviceCaption(std::nullopt, false), std::nullopt);
    EXPECT_EQ(AttachmentRules::serviceCaption(QStringLiteral(" hi "), true), QStringLiteral("hi") + marker);
    EXPECT_EQ(AttachmentRules::previewCaption(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(AttachmentRules::previewCaption(QStringLiteral(" a b ")), QStringLiteral("a b"));
    // Minutes and seconds need the colon: 1 × 60 + 5 = 65 seconds, or 65000 ms. Other forms give
    // no value instead of zero, since "0:00" is a valid zero.
    const std::pair<const char*, std::optional<qint64>> durations[] = {
        {"1:05", 65000}, {"01:05", 65000}, {"0:00", 0}, {"105", std::nullopt}, {"1:x5", std::nullopt}, {"-1:05", std::nullopt},
    };
    for (const auto& [text, ms] : durations) EXPECT_EQ(AttachmentRules::voiceDurationMs(QString::fromLatin1(text)), ms) << text;
    EXPECT_EQ(AttachmentRules::waveformText({0.25, 1, 0.1, 0}), QStringLiteral("0.25,1.0,0.1,0.0"));
}

// Label, icon and colour are decided separately, so they can disagree on one file: "file.docx.zip"
// is labelled a Word document in blue but shows the archive icon. The variant changes the wording
// as well, as the two "deck.pptx" rows show. A row without a colour means that the bubble has none
// of its own for that kind.
TEST(DocumentKindsTable, LabelIconColourOfBothVariants)
{
    using K = DocumentKinds;
    struct Case {
        const char* name;
        const char* mime;
        K::Variant variant;
        const char* label;
        char16_t icon;
        std::optional<QColor> color;
    } cases[] = {
        {"REPORT.PDF", "application/pdf", K::Variant::preview, "PDF Document", K::iconPdf, K::red700},
        {"data.bin", "application/octet-stream", K::Variant::preview, "Document", K::iconInsertDriveFile, K::blue600},
        {"deck.pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation", K::Variant::preview,
         "PowerPoint Presentation", K::iconSlideshow, K::orange700},
        {"deck.pptx", "", K::Variant::bubble, "PowerPoint", K::iconSlideshow, K::orange700},
        {"Budget.XLSX", "", K::Variant::bubble, "Excel Spreadsheet", K::iconTableChart, K::green700},
        {"notes.md", "", K::Variant::bubble, "Document", K::iconTextFields, std::nullopt},
        {"file.docx.zip", "", K::Variant::bubble, "Word Document", K::iconArchive, K::blue700},
        {"scan", "application/pdf", K::Variant::bubble, "PDF", K::iconPdf, K::red700},
        {"archive.rar", "", K::Variant::bubble, "Document", K::iconArchive, K::grey600},
        {"photo.jpeg", "", K::Variant::bubble, "Document", K::iconImage, std::nullopt},
        {"", "", K::Variant::bubble, "Document", K::iconInsertDriveFile, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const QString mime = QString::fromLatin1(c.mime);
        EXPECT_EQ(K::label(name, mime, c.variant), QLatin1String(c.label)) << c.name;
        EXPECT_EQ(K::icon(name, mime), c.icon) << c.name;
        EXPECT_EQ(K::color(name, mime, c.variant), c.color) << c.name;
    }
}

// Contain keeps the shape: 1200 × 800 into 300 × 300 is scaled by 0.25 to 300 × 200. Cover fills
// the box, so the result has exactly the size asked for.
TEST(MediaPreviewDecoderTable, DecodesAtTheSizeShownAndRefusesOverTheLimit)
{
    QTemporaryDir dir;
    QImage picture(1200, 800, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString jpeg = dir.filePath(QStringLiteral("p.jpg"));
    ASSERT_TRUE(picture.save(jpeg, "JPEG"));
    EXPECT_EQ(MediaPreviewDecoder::decode(jpeg, QSize(300, 300), MediaPreviewDecoder::Fit::contain).size(), QSize(300, 200));
    EXPECT_EQ(MediaPreviewDecoder::decode(jpeg, QSize(64, 64), MediaPreviewDecoder::Fit::cover).size(), QSize(64, 64));
    // Never scaled up.
    EXPECT_EQ(MediaPreviewDecoder::decode(jpeg, QSize(4000, 4000), MediaPreviewDecoder::Fit::contain).size(), QSize(1200, 800));
    // A whole decode of 1200 × 800 × 4 bytes does not fit in 1 MiB: refused before reading.
    EXPECT_TRUE(MediaPreviewDecoder::decode(jpeg, QSize(64, 64), MediaPreviewDecoder::Fit::cover, 1'048'576).isNull());
    // The limit counts the whole source, 1200 × 800 × 4 = 3'840'000 bytes, against 1'048'576.
    // Without the argument the default limit applies, and this picture fits in it.
    EXPECT_TRUE(MediaPreviewDecoder::decodeFull(jpeg, 1'048'576).isNull());
    EXPECT_FALSE(MediaPreviewDecoder::decodeFull(jpeg).isNull());
    EXPECT_TRUE(MediaPreviewDecoder::decode(dir.filePath(QStringLiteral("none.jpg")), QSize(64, 64),
                                            MediaPreviewDecoder::Fit::cover).isNull());
}

}  // namespace
