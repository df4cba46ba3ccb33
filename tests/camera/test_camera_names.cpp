// Names and types that come from a device, the no-clobber download names, the thumbnail folder
// and the device-list rules.
#include "devices/DeviceBrowser.h"
#include "devices/DownloadNames.h"
#include "devices/ItemNames.h"
#include "devices/ThumbnailFolder.h"
#include "platform/camera/CameraConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace devices;

// Checks the helpers that turn text from a device into local file names and displayable text,
// mostly through tables of input and expected output. The tests share no state and need no device:
// they call the helpers directly, and those that touch the disk work in temporary folders. A plain
// name has to fit one path component of 255 bytes, and numbering a taken name has to respect the
// same limit. The last tests cover comparing two device lists and wording libgphoto2 error codes.
TEST(CameraNames, HostileDeviceNamesBecomePlainFileNames)
{
    // With ".JPG" this makes 300 bytes, so 45 letters have to go: 251 + 4 = 255, the extension
    // kept whole.
    const QString longStem = QString(296, u'a');
    struct Case
    {
        QString deviceName;
        QString plain;
    } cases[] = {
        {"IMG_0001.JPG", "IMG_0001.JPG"},
        {"../x.jpg", "x.jpg"},
        {"a/b.jpg", "b.jpg"},
        {"/etc/passwd", "passwd"},
        {"..", "camera item"},
        {".", "camera item"},
        {"", "camera item"},
        {"dir/", "camera item"},
        {"IMG\n0001.JPG", "IMG_0001.JPG"},
        {QString("IMG") + QChar(0) + "1.JPG", "IMG_1.JPG"},
        {"a\\..\\b.jpg", "a_.._b.jpg"},
        {"\tIMG\x7f.JPG ", "_IMG_.JPG"},
        {".hidden.jpg", "hidden.jpg"},
        {longStem + ".JPG", QString(251, u'a') + ".JPG"},
        // Cut at a whole character: "é" is two bytes, 127 of them are 254.
        {QString(150, QChar(0xe9)) + ".jpg", QString(125, QChar(0xe9)) + ".jpg"},
    };
    for (const Case &c : cases) {
        // The tab case shows the order of the rules: a leading tab becomes an underscore and
        // stays, while a trailing space is trimmed. When nothing usable follows the last slash, as
        // in "dir/", the fallback name is used.
        const QString plain = plainFileName(c.deviceName);
        EXPECT_EQ(plain, c.plain) << c.deviceName.toStdString();
        // The limit counts UTF-8 bytes, not characters: 125 two-byte letters plus ".jpg" give 254,
        // and one more letter would give 256.
        EXPECT_LE(plain.toUtf8().size(), 255);
        EXPECT_FALSE(plain.contains(u'/'));
    }
}

TEST(CameraNames, ShownDeviceTextHasNoControlOrReorderingCharacters)
{
    struct Case
    {
        QString deviceText, shown;
    } cases[] = {
        {"/DCIM/100TEST/IMG_0001.JPG", "/DCIM/100TEST/IMG_0001.JPG"},
        {"/DCIM/IMG\x1b]52;c;aGk=\x07.JPG", "/DCIM/IMG\\x1b]52;c;aGk=\\x07.JPG"}, // a terminal's clipboard
        {"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
        {QString("x") + QChar(0x9b) + "2J", "x\\x9b2J"},
        {QString("IMG_") + QChar(0x202e) + "GPJ.exe", "IMG_\\u202eGPJ.exe"},
        {QString("caf") + QChar(0xe9) + ".jpg", QString("caf") + QChar(0xe9) + ".jpg"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shownText(c.deviceText), c.shown) << c.deviceText.toStdString();
}

TEST(CameraNames, TypeRuleListsPhotosAndMoviesOnly)
{
    struct Case
    {
        const char *mime, *name, *type;
    } cases[] = {
        {"image/jpeg", "IMG_0001.JPG", "public.image"},
        {"video/quicktime", "MVI_0002.MOV", "public.movie"},
        {"audio/wav", "SND_0003.WAV", "public.audio"},
        {"text/plain", "NOTES.TXT", "public.data"},
        // PTP devices give raw files a generic type: the extension decides.
        {"application/octet-stream", "IMG_0005.CR2", "public.image"},
        {"", "CLIP.MP4", "public.movie"},
        {"application/octet-stream", "IMG_0005.JPG.txt", "public.data"},
    };
    for (const Case &c : cases) {
        const QString type = typeIdentifier(QString::fromLatin1(c.mime), QString::fromLatin1(c.name));
        EXPECT_EQ(type, QString::fromLatin1(c.type)) << c.name;
        // Ties the filter to the type rule: audio and plain data get a type but are not listed.
        EXPECT_EQ(isListedType(type), type == ImageType || type == MovieType);
    }
}

TEST(CameraNames, NumberedNamesSkipWhatIsTakenAndFitTheLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(freeFileName(dir.path(), "IMG_0001.JPG"), "IMG_0001.JPG");
    // Opening for writing creates an empty file, and the temporary QFile closes it when the
    // statement ends.
    QFile(dir.filePath("IMG_0001.JPG")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("IMG_0001 (2).JPG")).open(QIODevice::WriteOnly);
    // A dangling link holds its name as well.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("IMG_0001 (3).JPG")));
    // Numbering starts at 2 and goes before the extension. A check that followed links would take
    // 3 as free, because that link's target does not exist.
    EXPECT_EQ(freeFileName(dir.path(), "IMG_0001.JPG"), "IMG_0001 (4).JPG");

    const QString longest = QString(251, u'b') + ".JPG";
    // " (12)" needs 5 bytes, so the stem shrinks from 251 to 246: 246 + 5 + 4 = 255.
    const QString numbered = numberedFileName(longest, 12);
    EXPECT_EQ(numbered.toUtf8().size(), 255);
    EXPECT_TRUE(numbered.endsWith(" (12).JPG"));
}

TEST(CameraNames, ThumbnailFolderIsPrivateKeepsSameNamesApartAndGoesAway)
{
    QString root;
    {
        // The inner scope ends the folder's life before the last check, which needs only the saved
        // path.
        ThumbnailFolder folder;
        ASSERT_TRUE(folder.isValid());
        root = folder.path();
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(root).constData(), &st), 0);
        // The mask drops the file type bits that st_mode also holds.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(root.startsWith(QDir::tempPath() + "/lumetag-thumbnails-"));

        const QString a = folder.pathFor(1, "IMG_0001.JPG");
        const QString b = folder.pathFor(2, "IMG_0001.JPG");
        EXPECT_NE(a, b);
        EXPECT_EQ(QFileInfo(a).fileName(), "IMG_0001.JPG");
        QImage red(8, 8, QImage::Format_RGB32), blue(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        ASSERT_TRUE(folder.write(a, red));
        ASSERT_TRUE(folder.write(b, blue));
        // Compared exactly, so the written format must return the pixels unchanged although the
        // name ends in .JPG.
        EXPECT_EQ(QImage(a).pixelColor(1, 1), QColor(Qt::red));
        EXPECT_EQ(QImage(b).pixelColor(1, 1), QColor(Qt::blue));
        ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(a).path()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    EXPECT_FALSE(QFileInfo::exists(root));
}

TEST(CameraNames, DeviceListChangesKeepOrderAndIdentity)
{
    const DeviceInfo a{"Cam A", "ptp", "usb:001,004", true};
    const DeviceInfo b{"Cam B", "ptp", "usb:001,005", true};
    const DeviceInfo player{"Player", "mtp", "usb:002,002", false};
    // The first list is the earlier state: a is only there, player only in the second, and b is in
    // both and so is not reported.
    DeviceChanges c = compareDevices({a, b}, {b, player});
    ASSERT_EQ(c.removed.size(), 1);
    EXPECT_EQ(c.removed[0].port, a.port);
    ASSERT_EQ(c.added.size(), 1);
    EXPECT_EQ(c.added[0].port, player.port);
    EXPECT_FALSE(c.added[0].isCamera);

    c = compareDevices({a}, {a});
    EXPECT_TRUE(c.added.isEmpty() && c.removed.isEmpty());
}

TEST(CameraNames, HeldDeviceFailuresNameThatCause)
{
    // libgphoto2's codes for a USB device another program has claimed, or locked.
    for (int code : {-53, -60}) {
        const camera::Failure f = camera::describeFailure(code, "Could not claim the USB device");
        EXPECT_TRUE(f.heldElsewhere) << code;
        EXPECT_TRUE(f.text.contains("held by another program")) << f.text.toStdString();
        EXPECT_TRUE(f.text.contains("Could not claim the USB device"));
    }
    // With no library text to quote, the code alone must still give a reason.
    const camera::Failure other = camera::describeFailure(-108, QString());
    EXPECT_FALSE(other.heldElsewhere);
    EXPECT_TRUE(other.text.contains("not on the device")) << other.text.toStdString();
}
