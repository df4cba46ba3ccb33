// Reading GPX and NMEA logs: what they give, what is passed over, and what is refused.
#include "geo/tracks/TrackFiles.h"
#include "geo/tracks/TrackTime.h"
#include "support/Tools.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The checks below write their expected times as this value plus an offset in milliseconds, for
// example 60000 for each minute.
constexpr qint64 June1 = 1717200000000; // 2024-06-01T00:00:00Z

// The version attribute stays 1.1 whichever namespace is passed, so a GPX 1.0 document made here
// differs from a 1.1 one by its namespace alone.
QString gpx(const QString &segments, const char *ns = "http://www.topografix.com/GPX/1/1")
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" xmlns=\"%1\"><trk>%2</trk></gpx>\n")
        .arg(QLatin1String(ns), segments);
}

// An empty time or elevation leaves its element out altogether. The time text goes in as given, so
// a test can also pass a word that is no time.
QString point(double lat, double lon, const QString &time, const QString &ele = {})
{
    QString s = QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\">").arg(lat, 0, 'f', 6).arg(lon, 0, 'f', 6);
    if (!ele.isEmpty())
        s += QStringLiteral("<ele>%1</ele>").arg(ele);
    if (!time.isEmpty())
        s += QStringLiteral("<time>%1</time>").arg(time);
    // Even a point made without a time carries this decoy. A reader that took a time element from
    // any depth would date the point wrongly or fail on the text, so the untimed tests depend on
    // it too.
    return s + QStringLiteral("<extensions><time>garbage inside extensions is not the point's time</time></extensions></trkpt>\n");
}

QString seg(const QString &points) { return QStringLiteral("<trkseg>") + points + QStringLiteral("</trkseg>"); }

// An NMEA sentence with its checksum.
QByteArray nmea(const QByteArray &body)
{
    // The checksum is the XOR of the characters between the dollar sign and the asterisk, written
    // as two upper-case hex digits. A sum of 5 must become "05", hence the padding.
    int sum = 0;
    for (char c : body)
        sum ^= uchar(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

struct Logs : ::testing::Test
{
    QTemporaryDir dir;
    int n = 0;
    // The names are log1, log2 and so on, without an extension, so the loader can tell GPX from
    // NMEA only by the content. The check inside is an EXPECT because an ASSERT cannot be used in
    // a function that returns a value.
    QString file(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("log%1").arg(++n));
        EXPECT_TRUE(testsupport::writeAll(path, bytes));
        return path;
    }
    QString file(const QString &text) { return file(text.toUtf8()); }
};

} // namespace

TEST(TrackTime, ReadsGpxTimesAndRefusesImpossibleOnes)
{
    EXPECT_EQ(tracks::parseGpxTime(u"2024-06-01T00:00:00Z"), June1);
    // The offset is taken away to reach UTC: 02:00 at +02:00 is midnight, and the fraction .250
    // adds 250 ms. In the next check 19:00 at -05:00 gains five hours and lands on the following
    // day's midnight.
    EXPECT_EQ(tracks::parseGpxTime(u"2024-06-01T02:00:00.250+02:00"), June1 + 250);
    EXPECT_EQ(tracks::parseGpxTime(u"2024-05-31T19:00:00-05:00"), June1);
    EXPECT_EQ(tracks::parseGpxTime(u"2024-06-01T00:00:00"), June1) << "no zone: GPX times are UTC";
    // From 29 February to 1 June is 1 + 31 + 30 + 31 = 93 days, so this also proves that the leap
    // day is accepted and counted.
    EXPECT_EQ(tracks::parseGpxTime(u"2024-02-29T00:00:00Z"), June1 - qint64(93) * 86400000);
    // In order: a leap day in a common year, a 31st of April, hour 24, a space for the T, text
    // after the zone, a decimal point without digits, and nothing at all.
    for (const char16_t *bad : {u"2023-02-29T00:00:00Z", u"2024-04-31T00:00:00Z", u"2024-06-01T24:00:00Z",
                                u"2024-06-01 00:00:00Z", u"2024-06-01T00:00:00Zjunk", u"2024-06-01T00:00:00.Z", u""})
        EXPECT_FALSE(tracks::parseGpxTime(bad)) << QString::fromUtf16(bad).toStdString();
}

TEST_F(Logs, GpxOfBothVersionsAndEverySegmentAndFileMergeInTimeOrder)
{
    // Two segments of a GPX 1.0 file, interleaved in time with a GPX 1.1 file; one time shared,
    // where the later-loaded file's point stands.
    const QString a = file(gpx(seg(point(1, 1, "2024-06-01T00:00:00Z", "10") + point(1, 2, "2024-06-01T00:02:00Z"))
                                   + seg(point(1, 5, "2024-06-01T00:05:00Z", "-3.5")),
                               "http://www.topografix.com/GPX/1/0"));
    const QString b = file(gpx(seg(point(2, 3, "2024-06-01T00:03:00Z") + point(2, 5, "2024-06-01T00:05:00Z"))));
    // Five points go in and four come out: minutes 0, 2 and 5 from the first file, 3 and 5 from
    // the second. The order of the list matters, as it decides which of the two points at minute 5
    // is kept.
    const auto r = tracks::loadTrackFiles({a, b});
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    ASSERT_EQ(r->log.points.size(), 4u);
    const qint64 expected[] = {0, 2, 3, 5};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(r->log.points[i].timeMs, June1 + expected[i] * 60000) << i;
    EXPECT_EQ(r->log.points[0].altitude, 10);
    EXPECT_FALSE(r->log.points[1].hasAltitude());
    EXPECT_EQ(r->log.points[3].latitude, 2) << "the later file's point of the same time stands";
}

TEST_F(Logs, GpxPointsWithoutTimeAndCutOffFilesKeepWhatIsUsableWithANote)
{
    // The second point has no time of its own, only the one inside its extensions, which must not
    // count.
    const QString untimed = file(gpx(seg(point(1, 1, "2024-06-01T00:00:00Z") + point(1, 2, {}))));
    auto r = tracks::loadTrackFiles({untimed});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->log.points.size(), 1u);
    ASSERT_EQ(r->notes.size(), 1);
    EXPECT_TRUE(r->notes.first().contains(QStringLiteral("1 track point(s) without a time"))) << r->notes.first().toStdString();

    QString whole = gpx(seg(point(1, 1, "2024-06-01T00:00:00Z") + point(1, 2, "2024-06-01T00:01:00Z")));
    // The cut falls after the second complete point, so both points are whole while the closing
    // tags of the segment, the track and the document are gone.
    const QString cut = file(whole.left(whole.indexOf(QStringLiteral("</trkseg>"))));
    r = tracks::loadTrackFiles({cut});
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(r->log.points.size(), 2u);
    ASSERT_EQ(r->notes.size(), 1);
    EXPECT_TRUE(r->notes.first().contains(QStringLiteral("ends early"))) << r->notes.first().toStdString();
}

TEST_F(Logs, NmeaJoinsRmcAndGgaAndDatesGgaAcrossMidnight)
{
    // The first GGA comes before any date is known and must wait for the RMC of the same second,
    // which brings 31 May 2024. The second GGA has a smaller time of day than that RMC, so it
    // belongs to 1 June. The two RMC lines at the end must add no point.
    const QByteArray log = nmea("GPGGA,235959.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")
                           + nmea("GPRMC,235959.00,A,4807.038,N,01131.000,E,022.4,084.4,310524,003.1,W")
                           + "some logger's own line\r\n"
                           + nmea("GPGGA,000001.00,4807.100,S,01131.100,W,1,08,0.9,546.0,M,46.9,M,,")
                           + nmea("GPRMC,000002.00,V,4807.100,N,01131.100,E,0,0,010624,,") // void fix
                           + "$GPRMC,000003.00,A,4807.100,N,01131.100,E,0,0,010624,,*00\r\n"; // bad checksum
    const auto r = tracks::loadTrackFiles({file(log)});
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    ASSERT_EQ(r->log.points.size(), 2u);
    EXPECT_EQ(r->log.points[0].timeMs, June1 - 1000);
    // NMEA packs degrees and minutes together: 4807.038 is 48 degrees and 7.038 minutes, which
    // gives 48.1173.
    EXPECT_NEAR(r->log.points[0].latitude, 48 + 7.038 / 60, 1e-12);
    EXPECT_NEAR(r->log.points[0].longitude, 11 + 31.0 / 60, 1e-12);
    EXPECT_DOUBLE_EQ(r->log.points[0].altitude, 545.4) << "the GGA of the RMC's second brings its altitude";
    EXPECT_EQ(r->log.points[1].timeMs, June1 + 1000) << "a GGA past midnight is dated the next day";
    // The hemisphere letters S and W of the second GGA turn into negative signs.
    EXPECT_LT(r->log.points[1].latitude, 0);
    EXPECT_LT(r->log.points[1].longitude, 0);
    ASSERT_EQ(r->notes.size(), 1);
    EXPECT_TRUE(r->notes.first().contains(QStringLiteral("2 sentence(s)"))) << r->notes.first().toStdString();
}

// Each hostile log is refused as a whole with a reason a person can act on, and nothing of it
// (or of the good log loaded beside it) is kept.
TEST_F(Logs, TrackLogRefusals)
{
    const QString good = file(gpx(seg(point(1, 1, "2024-06-01T00:00:00Z"))));
    QByteArray binary(4096, '\0');
    // Since 37 is odd, the products run through all 256 byte values in each block of 256, so the
    // data holds zero and control bytes as well as text characters.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 37) ^ 0x5a);
    binary[0] = 'x';
    // The reason is only a fragment of the expected message, so the wording around it may change.
    // Times that go back are refused within one log, as from 00:05 to 00:04, although separate
    // files may interleave.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"blank", "  \n\t\n", "the file is empty"},
        {"binary", binary, "not a GPX or NMEA track log"},
        {"not XML", "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"1\"></trkpt></trkseg>&&&</trk></gpx>", "not a GPX file"},
        {"other XML", "<?xml version=\"1.0\"?><kml><Document/></kml>", "its first element is <kml>"},
        {"no points", gpx(QString()).toUtf8(), "holds no track points"},
        {"no times", gpx(seg(point(1, 1, {}) + point(1, 2, {}))).toUtf8(), "a planned route cannot place photos"},
        {"out of order", gpx(seg(point(1, 1, "2024-06-01T00:05:00Z") + point(1, 2, "2024-06-01T00:04:00Z"))).toUtf8(),
         "the times go back, from 2024-06-01T00:05:00Z to 2024-06-01T00:04:00Z"},
        {"bad time", gpx(seg(point(1, 1, "yesterday"))).toUtf8(), "\"yesterday\" is no date and time"},
        {"latitude out of range", gpx(seg(point(91, 1, "2024-06-01T00:00:00Z"))).toUtf8(), "without a valid lat and lon"},
        {"no longitude", gpx(seg(QStringLiteral("<trkpt lat=\"1\"><time>2024-06-01T00:00:00Z</time></trkpt>"))).toUtf8(),
         "without a valid lat and lon"},
        {"NMEA without fixes", nmea("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00"), "no RMC or GGA"},
        {"NMEA without dates", nmea("GPGGA,120000.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), "the log has no dates"},
        {"NMEA out of order", nmea("GPRMC,120000,A,4807.038,N,01131.000,E,0,0,010624,,")
                                  + nmea("GPRMC,115959,A,4807.038,N,01131.000,E,0,0,010624,,"),
         "the times go back"},
    };
    for (const auto &c : cases) {
        const QString bad = file(c.bytes);
        const auto r = tracks::loadTrackFiles({good, bad});
        EXPECT_FALSE(r.ok()) << c.name;
        // The good file is first in the list, so this prefix shows that the message names the file
        // at fault and not merely the first one.
        EXPECT_TRUE(r.error().startsWith(bad + QStringLiteral(": "))) << c.name << ": " << r.error().toStdString();
        EXPECT_TRUE(r.error().contains(QLatin1String(c.reason))) << c.name << ": " << r.error().toStdString();
    }
    // A folder in place of a file, and an empty list, are errors too and not an empty log.
    const auto folder = tracks::loadTrackFiles({dir.path()});
    EXPECT_FALSE(folder.ok());
    EXPECT_FALSE(tracks::loadTrackFiles({}).ok());
}
