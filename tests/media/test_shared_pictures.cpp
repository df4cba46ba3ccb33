#include "media/AudioReaders.h"

#include <QBuffer>
#include <QImage>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace {

QByteArray encoded(QColor colour, const char *format)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// Tracks of one album carry the same artwork: the readers decode it once and the items share
// the pixels. Sharing must never mix up pictures or keep a view of the reader's bytes.
TEST(SharedPictures, SameBytesShareOneDecodingAndOthersStayApart)
{
    const QByteArray red = encoded(Qt::red, "PNG");
    const QImage first = media::imageFromBytes(red);
    ASSERT_FALSE(first.isNull());
    const QByteArray copy(red.constData(), red.size()); // equal bytes, another buffer
    EXPECT_EQ(media::imageFromBytes(copy).cacheKey(), first.cacheKey());

    const QImage blue = media::imageFromBytes(encoded(Qt::blue, "PNG"));
    EXPECT_NE(blue.cacheKey(), first.cacheKey());
    EXPECT_EQ(blue.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(media::imageFromBytes(red).pixelColor(5, 5), QColor(Qt::red));

    // Bytes borrowed from a buffer that the reader then reuses for the next file and frees (a
    // kept view would be read after the free: the address sanitizer run shows it).
    auto scratch = std::make_unique<QByteArray>(encoded(Qt::green, "BMP"));
    const QByteArray green(scratch->constData(), scratch->size()); // a copy, not a share
    const QImage borrowed = media::imageFromBytes(QByteArray::fromRawData(scratch->constData(), scratch->size()));
    ASSERT_FALSE(borrowed.isNull());
    const QByteArray yellow = encoded(Qt::yellow, "BMP");
    ASSERT_EQ(yellow.size(), scratch->size());
    std::memcpy(scratch->data(), yellow.constData(), yellow.size());
    EXPECT_EQ(media::imageFromBytes(QByteArray::fromRawData(scratch->constData(), scratch->size())).pixelColor(5, 5),
              QColor(Qt::yellow));
    scratch.reset();
    EXPECT_EQ(media::imageFromBytes(green).cacheKey(), borrowed.cacheKey());
    EXPECT_EQ(borrowed.pixelColor(5, 5), QColor(Qt::green));

    // A shared picture is still the item's own to change.
    QImage edited = media::imageFromBytes(red);
    edited.fill(Qt::black);
    EXPECT_EQ(media::imageFromBytes(red).pixelColor(5, 5), QColor(Qt::red));

    EXPECT_TRUE(media::imageFromBytes({}).isNull());
    EXPECT_TRUE(media::imageFromBytes("not a picture").isNull());
}
