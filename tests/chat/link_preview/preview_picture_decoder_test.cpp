/*
 * Checks PreviewPictureDecoder::decode() on pictures built in memory: accepted formats come back
 * at exactly the target size, cropped to fill it, and refused input comes back as a null image.
 * One test walks the formats that decode, the other the inputs that must not, ending with a size
 * that is still allowed.
 */
#include "chat/link_preview/preview_picture_decoder.h"

#include "tests/chat/link_preview/test_pictures.h"

#include <gtest/gtest.h>

namespace orvo::chat {
namespace {

using test::encoded;
using test::halves;
using test::hugeBlankPng;

const QSize kTarget(280, 140);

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
        // 800x200 scaled to a height of 140 is 560x140, of which the middle 280 columns stay; the
        // seam lands at x = 140, so x = 10 is red and x = 270 blue. The bound of 200 leaves room
        // for lossy formats.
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
    // 30,000 x 30,000 is 900 million pixels in under a megabyte of file, so a check on the byte
    // count alone would let it through.
    const QByteArray huge = hugeBlankPng(30'000);
    EXPECT_LT(huge.size(), 1'000'000);
    EXPECT_TRUE(PreviewPictureDecoder::decode(huge, kTarget).isNull());
    // Just inside the pixel limit still decodes.
    EXPECT_FALSE(PreviewPictureDecoder::decode(hugeBlankPng(4096), kTarget).isNull());
}

}  // namespace
}  // namespace orvo::chat
