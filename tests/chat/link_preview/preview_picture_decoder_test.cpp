#include "chat/link_preview/preview_picture_decoder.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

namespace orvo::chat {
namespace {

const QSize kTarget(280, 140);

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QImage halves(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
                          crc.data());
    return chunk + body + crc;
}

// A real, complete PNG of side x side one-bit pixels: small on disk, huge decoded.
QByteArray hugeBlankPng(quint32 side)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(side, header.data());
    qToBigEndian<quint32>(side, header.data() + 4);
    header[8] = 1;  // bit depth
    header[9] = 0;  // grey
    const QByteArray rows(qsizetype(side) * (1 + (side + 7) / 8), '\0');
    uLongf size = compressBound(uLong(rows.size()));
    QByteArray packed(qsizetype(size), '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.constData()),
                        uLong(rows.size()), 9),
              Z_OK);
    packed.truncate(qsizetype(size));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", packed)
           + pngChunk("IEND", {});
}

// Two frames, red then blue: only the first is the picture.
QByteArray twoFrameGif()
{
    static const unsigned char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0xf0, 0, 0, 0xff, 0, 0, 0, 0, 0xff,
        0x21, 0xf9, 4, 0, 10, 0, 0, 0,  // graphic control: 0.1 s
        0x2c, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 2, 0x84, 0x51, 0,  // frame 1: index 0 (red)
        0x21, 0xf9, 4, 0, 10, 0, 0, 0,
        0x2c, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 2, 0x8c, 0x53, 0,  // frame 2: index 1 (blue)
        0x3b};
    return QByteArray(reinterpret_cast<const char*>(gif), sizeof gif);
}

TEST(PreviewPictureDecoderTest, DecodesAcceptedFormatsCroppedToFill)
{
    const QImage wide = halves(QSize(800, 200));  // 4:1, cropped to 2:1 in the middle
    for (const char* format : {"png", "jpeg", "webp"}) {
        SCOPED_TRACE(format);
        const QImage image = PreviewPictureDecoder::decode(encoded(wide, format), kTarget);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), kTarget);
        EXPECT_GT(qRed(image.pixel(10, 70)), 200);
        EXPECT_GT(qBlue(image.pixel(270, 70)), 200);
    }
    const QImage gif = PreviewPictureDecoder::decode(twoFrameGif(), kTarget);
    ASSERT_FALSE(gif.isNull());
    EXPECT_EQ(gif.size(), kTarget);
    EXPECT_GT(qRed(gif.pixel(140, 70)), 200);
}

TEST(PreviewPictureDecoderTest, RefusesOtherFormatsAndAbsurdSizes)
{
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' "
                           "height='10'/></svg>";
    EXPECT_TRUE(PreviewPictureDecoder::decode(svg, kTarget).isNull());
    EXPECT_TRUE(PreviewPictureDecoder::decode(encoded(halves(QSize(20, 20)), "bmp"), kTarget).isNull());
    EXPECT_TRUE(PreviewPictureDecoder::decode("GIF89a not really", kTarget).isNull());
    const QByteArray huge = hugeBlankPng(30'000);
    EXPECT_LT(huge.size(), 1'000'000);
    EXPECT_TRUE(PreviewPictureDecoder::decode(huge, kTarget).isNull());
    // Just inside the pixel limit still decodes.
    EXPECT_FALSE(PreviewPictureDecoder::decode(hugeBlankPng(4096), kTarget).isNull());
}

}  // namespace
}  // namespace orvo::chat
