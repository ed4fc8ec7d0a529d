// A picked photo as stored: scaled to 400 px wide as JPEG, turned upright by
// its orientation tag, and refused when the bytes are no image.
#include "app/features/nursery/widgets/student_photo.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace orvo {
namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A JPEG whose orientation tag says "rotate 90 degrees clockwise".
QByteArray rotatedJpeg(const QImage& image)
{
    QByteArray jpeg = encoded(image, "JPEG");
    const char exif[] = {'\xFF', '\xE1', 0, 34, 'E', 'x', 'i', 'f', 0, 0,
                         'M', 'M', 0, 42, 0, 0, 0, 8,
                         0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0,
                         0, 0, 0, 0};
    jpeg.insert(2, QByteArray(exif, sizeof(exif)));
    return jpeg;
}

TEST(StudentPhotoTest, ScaledUprightJpeg)
{
    QImage wide(800, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const auto png = StudentPhoto::prepare(encoded(wide, "PNG"));
    ASSERT_TRUE(png.has_value());
    QImage stored = QImage::fromData(*png, "JPEG");
    EXPECT_EQ(stored.size(), QSize(400, 100));

    const auto turned = StudentPhoto::prepare(rotatedJpeg(wide));
    ASSERT_TRUE(turned.has_value());
    EXPECT_EQ(QImage::fromData(*turned, "JPEG").size(), QSize(400, 1600)) << "taller than wide once upright";
}

TEST(StudentPhotoTest, NoImageIsRefused)
{
    EXPECT_FALSE(StudentPhoto::prepare(QByteArrayLiteral("%PDF-1.4 not a picture")).has_value());
    EXPECT_FALSE(StudentPhoto::prepare(QByteArray()).has_value());
    EXPECT_FALSE(StudentPhoto::notAnImageMessage(true).isEmpty());
}

} // namespace
} // namespace orvo
