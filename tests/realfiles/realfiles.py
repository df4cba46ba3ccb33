#!/usr/bin/env python3
"""Runs every photo and media operation of lumetag-cli over the real-file corpus (scripts/realfiles)
and checks each output against its source with exiftool (and ffprobe for media rules).

    realfiles.py --cli BUILD/bin/lumetag-cli --fetch scripts/realfiles [--only PATTERN] [--keep DIR]

Rules, checked per (operation, file):
  written    the operation wrote an output for every photo it can read
  kept       every source tag (exiftool -a -G1 -n, maker notes included) other than the ones the
             operation changes is in the output with the same value
  warnings   exiftool -validate -warning reports nothing the source did not already have
  removed    a removal leaves nothing of what it names (EXIF, GPS, IPTC, XMP mirrors, maker notes)
  identical  a batch run twice gives byte-identical outputs

A (file, rule) pair that cannot hold is listed in EXCEPTIONS with its reason, a file whose type cannot
be written in NOT_WRITABLE (each printed with the CLI's own reason), and the files scripts/realfiles
left out are counted from its DROPPED list; everything else that fails is a test failure. Exit status 0 when all rules hold, 1 otherwise (a corpus that cannot be
fetched is a failure too).
"""
import argparse
import atexit
import concurrent.futures as futures
import fnmatch
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

# ---------------------------------------------------------------------------------------------------
# Files a rule cannot hold for, with the reason. Keys: (glob over "package/name", rule or "*").
# Keep it short: a file belongs here only when no correct program could satisfy the rule for it.
EXCEPTIONS = {
    ("exiv2/test__data__1-string-format.jpg", "written"): "truncated JPEG (exiftool: JPEG format error)",
    ("exiv2/test__data__IMGP0006-min.jpg", "written"): "pixel data cut off (exiftool: JPEG format error)",
    ("exiv2/test__data__table.jpg", "written"): "metadata only, no scan data (exiftool: Missing JPEG SOS)",
    ("exiv2/test__data__h02.psd", "written"): "damaged PSD header (exiftool: File format error)",
    ("exiv2/test__data__exiv2_0-26_exiv2_uncontrolled-recursion_printIFDStructure.tif", "written"):
        "self-referencing IFD0 without image data (exiftool: Bad IFD0 directory)",
    # Media samples that hold their metadata only, or were cut or broken on purpose: the writers
    # refuse them with the reason (ffprobe finds no whole stream in them either).
    ("libimage-exiftool-perl/t__images__AIFF.aif", "written"): "metadata only: no COMM or SSND chunk",
    ("libimage-exiftool-perl/t__images__FLAC.ogg", "written"): "metadata only: the Ogg FLAC headers, no audio",
    ("libimage-exiftool-perl/t__images__MP3.mp3", "written"): "metadata only: no MPEG audio frame",
    ("libimage-exiftool-perl/t__images__QuickTime.m4a", "written"): "metadata only: the moov without its media data",
    ("taglib/tests__data__ilst-is-last.m4a", "written"): "cut off after its moov: no media data",
    ("taglib/tests__data__compressed_id3_frame.mp3", "written"): "its ID3v2 tag runs past the end of the file",
    ("taglib/tests__data__w000.mp3", "written"): "its ID3v2 tag runs past the end of the file",
    ("taglib/tests__data__excessive_alloc.mp3", "written"): "forged ID3v2 size past the end of the file",
    ("taglib/tests__data__excessive_alloc.aif", "written"): "forged chunk sizes (FFmpeg: invalid data)",
    ("taglib/tests__data__segfault.aif", "written"): "forged chunk size past the end of the file",
    ("taglib/tests__data__infloop.wav", "written"): "forged chunk size past the end of the file",
    ("taglib/tests__data__segfault.wav", "written"): "a 2-byte format chunk: no WAVE format",
    ("libimage-exiftool-perl/t__images__Vorbis.ogg", "kept"):
        "cut short: ffprobe reads neither the source's nor the output's tags (exiftool reads both)",
    ("taglib/tests__data__infloop.m4a", "written"): "forged box sizes (FFmpeg: invalid data)",
    ("taglib/tests__data__id3v22-tda.mp3", "written"): "cut off inside its last audio frame",
    ("taglib/tests__data__lame_cbr.mp3", "written"): "cut off inside its last audio frame",
    ("taglib/tests__data__lame_vbr.mp3", "written"): "cut off inside its last audio frame",
    ("taglib/tests__data__mpeg2.mp3", "written"): "cut off inside its last audio frame",
    ("taglib/tests__data__rare_frames.mp3", "written"): "cut off inside its last audio frame",
    ("taglib/tests__data__xing.mp3", "written"): "cut off inside its last audio frame",
    ("taglib/tests__data__*.wma", "written"): "WMA: an M4A file cannot carry it and there is no ASF tag writer",
    ("taglib/tests__data__ape*.mp3", "audio"):
        "its last audio frame runs into the APE tag after it: FFmpeg's last packet of the source holds tag "
        "bytes, the output's (without the tag) only the frame's own",
    ("taglib/tests__data__lowercase-fields.ogg", "streams"):
        "a CRC mismatch in the source's header page hides its stream from FFmpeg; the rewritten pages are sound",
    ("exiv2/test__data__IMG_1361.dng", "written"):
        "cut short: its tiles and previews lie past the end of the file (exiftool: TileOffsets is past end of "
        "file); the writer refuses a file whose image data it cannot keep",
    ("pillow/Tests__images__multipage_*_frame_loop.tiff", "written"):
        "its page chain loops back to an earlier page (made so on purpose): the writer refuses to follow it",
    ("pillow/Tests__images__icc-after-SOF.jpg", "written"):
        "an ICC segment after the frame header: Exiv2 refuses the file, so its metadata is neither read nor written",
    ("pillow/Tests__images__old-style-jpeg-compression-no-samplesperpixel.tif", "kept"):
        "IFD0 holds the Software tag twice (a SHORT, then the text; exiftool: entries out of sequence): a "
        "rewritten directory holds each tag once",
    ("libimage-exiftool-perl/t__images__Nikon.nef", "written"):
        "strip iptc refuses it, exit 1: its maker note's capture settings hold IPTC too, which cannot be removed "
        "without rewriting the maker note",
    # Refusals (exit 1, with the reason) where a removal cannot take out everything it names.
    ("exiv2/test__data__ReaganLargeJpg.jpg", "written"):
        "its XMP packet holds a property twice, which the XMP toolkit refuses to parse: strip exif, gps and iptc "
        "cannot take their XMP copies out of it and refuse (strip all takes the whole packet)",
    ("libimage-exiftool-perl/t__images__AFCP.jpg", "written"):
        "IPTC in an AFCP trailer after the picture, which is copied as it is (strip all takes it): strip iptc refuses",
    ("libimage-exiftool-perl/t__images__FotoStation.jpg", "written"):
        "IPTC in a FotoStation trailer after the picture, which is copied as it is (strip all takes it): strip iptc "
        "refuses",
    ("libimage-exiftool-perl/t__images__ExifTool.jpg", "written"):
        "exiftool's trailer test: seven trailers stacked after the picture (Samsung, MIE, PhotoMechanic, CanonVRD, "
        "FotoStation, AFCP), copied as they are (strip all takes them): strip exif and exif+gps refuse (the Canon "
        "recipe), strip iptc (the AFCP and FotoStation IPTC)",
    ("pillow/Tests__images__exif_typeerror.jpg", "*"):
        "its EXIF pointer is typed as text (made so on purpose): exiftool does not follow it in the source but "
        "reads the directory in every output, where it is a real pointer, with the directory's own faults",
    ("pillow/Tests__images__exif_gps_typeerror.jpg", "warnings"):
        "its GPS pointer is typed as text (made so on purpose): exiftool does not follow it in the source but "
        "reads the directory in every output, with its own faults (no version, EXIF tags in it)",
    # Files named after the bug they showed, or made broken on purpose, that no reader takes whole.
    ("exiv2/test__data__exiv2-bug1247.jpg", "written"): "17 bytes: a JPEG start and nothing else (exiftool: JPEG format error)",
    ("exiv2/test__data__exiv2-bug841.png", "written"): "a chunk runs past the end of the file (exiftool: Corrupted PNG image)",
    ("exiv2/test__data__issue_1881_coverage.jpg", "written"):
        "its EXIF directory's offsets point outside the segment (exiftool: Invalid offset for IFD0 ImageWidth): Exiv2 "
        "refuses the file",
    ("exiv2/test__data__issue_857_coverage.raf", "written"): "a RAF header without its TIFF block (exiftool: File format error)",
    ("exiv2/test__data__test_issue_1472.jpg", "written"): "an Exiv2 sidecar (EXV) named .jpg: no picture in it",
    ("pillow/Tests__images__broken.png", "written"): "80 bytes that do not start with IHDR (exiftool: Corrupted PNG image)",
    ("pillow/Tests__images__broken_data_stream.png", "written"): "a bad IDAT CRC (exiftool: Corrupted PNG image)",
    ("pillow/Tests__images__truncated_image.png", "written"): "cut short (exiftool: Corrupted PNG image)",
    ("pillow/Tests__images__truncated_jpeg.jpg", "written"): "cut short (exiftool: JPEG format error)",
    ("pillow/Tests__images__invalid-exif.jpg", "written"): "a malformed EXIF segment (exiftool: Malformed APP1 EXIF segment)",
    ("pillow/Tests__images__junk_jpeg_header.jpg", "written"):
        "junk bytes between its segments (exiftool skips them): Exiv2 refuses the file",
    ("pillow/Tests__images__photoshop-200dpi-broken.jpg", "written"):
        "junk bytes after its APP13 segment (exiftool skips them): Exiv2 refuses the file",
    ("pillow/Tests__images__truncated_app14.jpg", "written"):
        "an APP14 segment cut short, junk after it (exiftool skips it): Exiv2 refuses the file",
    ("taglib/tests__data__invalid-frames3.mp3", "written"): "its last audio frame is cut off",
    ("pillow/Tests__images__hopper_bad_exif.jpg", "warnings"):
        "IFD0 claims 32 entries where its segment holds 6 (made so on purpose): exiftool reads none of them, the "
        "writer the ones Exiv2 read, which exiftool then finds with their bad formats",
    ("exiv2/test__data__exiv2-bug444.jpg", "warnings"):
        "its IIM block is damaged (a 4-byte character set that swallows the next marker): exiftool stops there, "
        "Exiv2 reads on; an IPTC edit writes the datasets Exiv2 read, the 2-byte Urgency among them",
    ("exiv2/test__data__exiv2-bug479.jpg", "warnings"):
        "EXIF tags in IFD0 and a damaged IFD1: exiftool grades the missing IFD0 tags minor while IFD0 holds "
        "ExifVersion, so the stripped file's same gaps count as new",
    ("exiv2/test__data__exiv2-bug855.jpg", "warnings"):
        "its FocalLength points into the UserComment value (exiftool: Bad offset for FocalLength): the directory "
        "is edited in place, so the new comment lies where that pointer points",
    ("exiv2/test__data__exiv2-bug1026.jpg", "written"):
        "its XMP packet cannot be parsed: strip gps cannot take the XMP copy of the position out and refuses",
    ("exiv2/test__data__exiv2-bug540.jpg", "kept"):
        "its XMP GPSTimeStamp holds a time without a date: the XMP toolkit adds the date from DateTimeOriginal "
        "whenever it parses the packet, so every rewritten packet says 2002-07-13T14:58:24Z",
    ("exiv2/test__data__exiv2-bug937.jpg", "*"):
        "two namespaces a final slash apart (ns.microsoft.com/photo/1.0 and 1.0/, each with a Rating; dwc without "
        "its slash): the XMP toolkit reads them as one and adds the slash, so a rewritten packet keeps one of the "
        "two Ratings",
    ("exiv2/test__data__exiv2-bug1229.jpg", "kept"):
        "two standard XMP packets in two segments (the second a copy under another rdf:about): an edit that "
        "changes the XMP writes one packet, the first",
    ("exiv2/test__data__ReaganLargeJpg.jpg", "landed"):
        "its XMP packet cannot be parsed, so an edit writes it back as it was: its dc: title, description and "
        "creator keep their texts",
    ("libimage-exiftool-perl/t__images__DNG.dng", "landed"):
        "its packet names dc:Creator with a capital C, no Dublin Core property (exiftool reads names whatever their "
        "case): the artist's twin is dc:creator, which the packet lacks",
    ("exiv2/test__data__exiv2-bug1026.jpg", "landed"):
        "its XMP packet cannot be parsed, so a dates change writes it back as it was: its XMP dates stay",
    # An exported list holds the photo's values as read; apply checks them as it checks any list and
    # refuses the whole list (status 2, with the reason) for a value out of its range.
    ("exiv2/test__data__exiv2-bug855.jpg", "written"): (
        "apply: its FocalLength points outside the segment (exiftool: Bad offset), so it is read and exported as an "
        "empty list, which apply refuses as no finite number"),
    ("libimage-exiftool-perl/t__images__InfiRay.jpg", "written"): "apply: its GPS LatitudeRef is neither N nor S",
    ("pillow/Tests__images__exif_gps.jpg", "written"): "apply: its GPS latitude reads 4294967295 degrees",
    ("pillow/Tests__images__hopper_bad_exif.jpg", "landed"):
        "IFD0 claims 32 entries where its segment holds 6: exiftool reads no EXIF in the source or in any output",
    ("libimage-exiftool-perl/t__images__FujiFilm.raf", "values"):
        "raw data cut out of the test file: we give the embedded picture's size, exiftool the raw header's",
    ("libimage-exiftool-perl/t__images__Panasonic.rw2", "values"):
        "exiftool gives the sensor's crop (borders removed), the raw reader the whole sensor",
    ("pillow/Tests__images__bmp__q__pal8os2v2.bmp", "values"):
        "exiftool reads this OS/2 v2 header's height as 0; Qt and Pillow read 64",
}

# Rules known not to hold yet, by (operation glob, rule, file glob), each with the work that will
# make it hold. Failures under these are printed as PENDING and do not fail the run; narrow or remove
# an entry once its fix is in, and never add one for a new fault.
PENDING = {
}

# Files whose type the program cannot write, by glob over "package/name", with what stands in the
# way. A skip "this file type cannot be written" (the CLI's reason) is the expected answer for these
# and a failure for any other file; entries no file needs any more are reported, as EXCEPTIONS' are.
NOT_WRITABLE = {
    "*/*.bmp": "BMP has no metadata block the writer can fill (its EXIF, where Exiv2 reads one, is read only)",
    "*/*.gif": "GIF: no writer for its XMP application extension or comments",
    "*/*.jp2": "JPEG 2000: no writer for its boxes",
    "*/*.crw": "Canon CRW: its CIFF heap has no writer",
    "*/*.mrw": "Minolta MRW: its TIFF block sits inside the maker's container, which has no writer",
    "*/*.raf": "Fujifilm RAF: its TIFF blocks sit inside the maker's container, which has no writer",
    "*/*.rw2": "Panasonic RW2: a TIFF variant with its own magic number, which has no writer",
    "*/*.x3f": "Sigma X3F: Exiv2 does not know the type at all",
    "pillow/Tests__images__hopper_bigtiff.tif": "BigTIFF: Exiv2 does not know the type at all",
    "pillow/Tests__images__tiff_strip_planar_raw_with_overviews.tif":
        "planar strips with tiled overview pages, a layout the TIFF writer does not rewrite",
}
NOT_WRITABLE_SKIP = re.compile(r"this file type cannot be written")

# ---------------------------------------------------------------------------------------------------
# Tags that say where a file lives or how it is laid out rather than what it says.
VOLATILE = re.compile(
    r"^(SourceFile|System:.*|ExifTool:.*|Composite:.*|File:(FileSize|CurrentIPTCDigest|ExifByteOrder)"
    r"|.*:(\w*Offsets?|\w*Start|ThumbnailLength|PreviewImageLength|JpgFromRawLength|MPImageLength)"
    r"|.*:(Copy\d+:)?(ThumbnailImage|PreviewImage|JpgFromRaw|OtherImage)"
    r"|XMP-x:XMPToolkit|File:Warning"
    # A simple WebP becomes an extended one to hold EXIF or XMP: the container must say so.
    r"|RIFF:WebP_Flags)$")

STAMP = "2021:03:04 05:06:07"
STAMP2 = "2021:03:04 05:06:08"

# Tag groups (exiftool -G1) of each metadata family, for the removal rules.
EXIF_GROUPS = r"(IFD0|IFD1|ExifIFD|InteropIFD|SubIFD\d*|GlobParamIFD|MakerNotes|" \
              r"Canon\w*|Nikon\w*|Olympus|Minolta|Pentax|Sony\w*|FujiFilm|Panasonic|Ricoh|Samsung\w*|" \
              r"Casio|Kodak|Sanyo|Sigma|Leica|Apple|Google|Motorola|HP|JVC|GE|Reconyx|Nintendo)"
MAKER_GROUPS = r"(MakerNotes|Canon\w*|Nikon\w*|Olympus|Minolta|Pentax|Sony\w*|FujiFilm|Panasonic|Ricoh|" \
               r"Samsung\w*|Casio|Kodak|Sanyo|Sigma|Leica|Apple|Google|Motorola|HP|JVC|GE|Reconyx|Nintendo)"
XMP_EXIF = r"XMP-(exif|exifEX|tiff|aux)"
# Directories a maker note can hold (a preview, print settings, thermal data, IPTC outside its
# standard place): they go with it.
IN_MAKER_NOTES = r"(PreviewIFD|PrintIM|FLIR|IPTC\d+)"
# What a TIFF-structured file's directories need to lay out its pixels: no removal takes these.
STRUCTURAL = (r"(SubfileType|OldSubfileType|ImageWidth|ImageHeight|BitsPerSample|Compression|PhotometricInterpretation"
              r"|FillOrder|StripOffsets|SamplesPerPixel|RowsPerStrip|StripByteCounts|PlanarConfiguration|Predictor"
              r"|ColorMap|TileWidth|TileLength|TileOffsets|TileByteCounts|ExtraSamples|SampleFormat|JPEGTables"
              r"|YCbCrSubSampling|YCbCrPositioning|YCbCrCoefficients|ReferenceBlackWhite|XResolution|YResolution"
              r"|ResolutionUnit|Orientation|SubIFD\w*|ThumbnailOffset|ThumbnailLength|PageNumber|InkSet"
              r"|TransferFunction|WhitePoint|PrimaryChromaticities|SMinSampleValue|SMaxSampleValue"
              r"|CFA\w+|BlackLevel\w*|WhiteLevel|DefaultCrop\w+|BayerGreenSplit|ActiveArea|MaskedAreas|DNG\w+|Linearization\w*"
              r"|ThumbnailTIFF"
              r"|OtherImage\w*|PreviewImage\w*|JpgFromRaw\w*|CR2CFAPattern|RawImageSegmentation|StripJPG"
              # DNG's own set (raw rendering parameters), which no removal names
              r"|AnalogBalance|AsShot\w+|Baseline\w+|Calibration\w+|CameraCalibration\w*|ColorMatrix\d"
              r"|ForwardMatrix\d|ReductionMatrix\d|LinearResponseLimit|ShadowScale|Profile\w+|UniqueCameraModel"
              r"|CameraSerialNumber|LinearizationTable|BestQualityScale|AntiAliasStrength|ChromaBlurRadius"
              r"|NoiseProfile|NoiseReductionApplied|DefaultScale|DefaultUserCrop|RawDataUniqueID|OriginalRawFileName"
              r"|MakerNoteSafety|LocalizedCameraModel|OpcodeList\d|NewRawImageDigest|RawImageDigest)")
# The IPTC sets' XMP mirrors: the IPTC Core and Extension schemas and the photoshop: properties that
# restate IPTC datasets (the schema's others, colour mode or history, are Photoshop's own).
XMP_IPTC = (r"(XMP-(iptcCore|iptcExt)|XMP-photoshop:(AuthorsPosition|CaptionWriter|Category|City|Country|Credit"
            r"|DateCreated|Headline|Instructions|Source|State|SupplementalCategories|TransmissionReference|Urgency))")


def tags_matching(tags, pattern):
    rx = re.compile(pattern)
    plain = {re.sub(r":Copy\d+:", ":", k) for k in tags}
    return sorted(k for k in plain if rx.match(k) and not VOLATILE.match(k))


def removed_rule(pattern, what):
    def check(src, out):
        left = tags_matching(out, pattern)
        return [f"{what} left: " + ", ".join(left[:6]) + (" …" if len(left) > 6 else "")] if left else []
    return check


def values_of(tags, pattern):
    """Every value exiftool gave for the tags matching pattern ("Group:Tag", copies included), as text."""
    rx = re.compile(pattern)
    found = []
    for key, value in tags.items():
        if rx.match(re.sub(r":Copy\d+:", ":", key)):
            found.extend(str(v) for v in (value if isinstance(value, list) else [value]))
    return found


def landed(*wanted):
    """The change asked for is in the output: for each (tag pattern, expected value or a function of the
    source's tags giving it, None to skip), some tag matching the pattern reads that value."""
    def check(src, out):
        problems = []
        for pattern, expected in wanted:
            value = expected(src) if callable(expected) else expected
            if value is None:
                continue
            got = values_of(out, pattern)
            if not any(g == value or g.startswith(value + "+") or g.startswith(value + "-") for g in got):
                problems.append(("landed", f"{pattern} reads {got[:3]!r}, expected {value!r}"))
        return problems
    return check


def twins_agree(*wanted):
    """Every tag of the output matching a pattern reads the value set (the XMP twins of an edited
    field, which readers that prefer XMP show): none may keep the old text."""
    def check(src, out):
        problems = []
        for pattern, expected in wanted:
            got = values_of(out, pattern)
            if got and not any(g == expected or g.startswith(expected + ".") or g.startswith(expected + "+")
                               or g.startswith(expected + "-") or g == expected + "Z" for g in got):
                problems.append(("landed", f"{pattern} reads {got[:3]!r}, expected {expected!r}"))
        return problems
    return check


def shifted(stamp, days=0, hours=0, minutes=0, seconds=0):
    """A source date moved by an offset, in exiftool's colon form; None when the source has none. The
    offset moves the instant the local wall time stands for (the run's zone, Europe/Berlin), so across
    a daylight-saving change the wall time moves by an hour more or less."""
    import datetime
    import zoneinfo
    zone = zoneinfo.ZoneInfo("Europe/Berlin")
    try:
        when = datetime.datetime.strptime(stamp[:19], "%Y:%m:%d %H:%M:%S").replace(tzinfo=zone)
    except (TypeError, ValueError):
        return None
    moved = when.astimezone(datetime.timezone.utc) + datetime.timedelta(days=days, hours=hours, minutes=minutes,
                                                                          seconds=seconds)
    return moved.astimezone(zone).strftime("%Y:%m:%d %H:%M:%S")


def source_value(patterns, then=lambda v: v):
    """The source's value of the first of patterns (one or a list, in order) it has, through then."""
    def value(src):
        for pattern in [patterns] if isinstance(patterns, str) else patterns:
            got = values_of(src, pattern)
            if got:
                return then(got[0])
        return None
    return value


def file_stem(src):
    return os.path.splitext(os.path.basename(src.get("SourceFile", "")))[0] or None


DATE_CHANGES = (r"^(IFD\d+:ModifyDate|(ExifIFD|XMP-exif|XMP-xmp|XMP-photoshop):(DateTimeOriginal|CreateDate"
                r"|DateTimeDigitized|DateCreated|SubSecTime\w*|OffsetTime\w*)|ExifIFD:ExifVersion"
                r"|XMP-xmp:ModifyDate|XMP-tiff:DateTime)$")


# ---------------------------------------------------------------------------------------------------
# The photo operations. Each entry: the command line after `lumetag-cli --storage DIR`, the tags it
# may change (regex over exiftool's "Group:Tag"), and extra checks (src tags, out tags) -> [problems].
PHOTO_OPERATIONS = [
    {"name": "dates", "args": ["dates", "--original", STAMP, "--digitized", STAMP2], "changes": DATE_CHANGES,
     "checks": [landed(("^ExifIFD:DateTimeOriginal$", STAMP), ("^ExifIFD:CreateDate$", STAMP2)),
                twins_agree(("^XMP-(exif:DateTimeOriginal|photoshop:DateCreated)$", STAMP),
                            ("^XMP-(exif:DateTimeDigitized|xmp:CreateDate)$", STAMP2))]},
    {"name": "batch-dates-set", "args": ["batch-dates", "--set", STAMP], "changes": DATE_CHANGES,
     "checks": [landed(("^ExifIFD:DateTimeOriginal$", STAMP))]},
    # The capture date (the digitized one, else the original) moved, written as both; a photo without
    # either has nothing to move and the output is its copy.
    {"name": "batch-dates-offset", "args": ["batch-dates", "--offset", "+0,0,1,2,3,4"], "changes": DATE_CHANGES,
     "checks": [landed(("^ExifIFD:DateTimeOriginal$",
                        source_value(["^ExifIFD:CreateDate$", "^ExifIFD:DateTimeOriginal$"], lambda v: shifted(v, 1, 2, 3, 4))))]},
    {"name": "gps", "args": ["gps", "--lat", "-33.8568", "--lon", "151.2153", "--alt", "-12.5",
                             "--date", "2021:03:04", "--time", "05:06:07"],
     "changes": r"^(GPS:.*|XMP-exif:GPS\w*)$",
     "checks": [landed(("^Composite:GPSLatitude$", "-33.8568"), ("^Composite:GPSLongitude$", "151.2153"),
                       ("^Composite:GPSAltitude$", "-12.5"), ("^GPS:GPSDateStamp$", "2021:03:04")),
                twins_agree(("^XMP-exif:GPSLatitude$", "-33.8568"), ("^XMP-exif:GPSLongitude$", "151.2153"),
                            ("^XMP-exif:GPSAltitude$", "12.5"), ("^XMP-exif:GPSAltitudeRef$", "1"))]},
    {"name": "edit", "args": ["edit", "--title", "Real title", "--artist", "Real artist",
                              "--description", "Real description", "--copyright", "Real copyright",
                              "--keywords", "one,two"],
     "changes": r"^(IFD0:(ImageDescription|Artist|Copyright|XPTitle|XPAuthor|XPSubject|XPKeywords|XPComment)"
                r"|IPTC:(ObjectName|By-line|Caption-Abstract|CopyrightNotice|Keywords)"
                r"|XMP-dc:(Title|Creator|Description|Rights|Subject)|ExifIFD:UserComment|Photoshop:IPTCDigest)$",
     "checks": [landed((r"^(XMP-dc:Title|IPTC:ObjectName|IFD0:XPTitle)$", "Real title"),
                       (r"^(IFD0:Artist|XMP-dc:Creator|IPTC:By-line)$", "Real artist"),
                       (r"^(IFD0:ImageDescription|XMP-dc:Description|IPTC:Caption-Abstract)$", "Real description"),
                       (r"^(IFD0:Copyright|XMP-dc:Rights|IPTC:CopyrightNotice)$", "Real copyright")),
                twins_agree(("^XMP-dc:Title$", "Real title"), ("^XMP-dc:Description$", "Real description"),
                            ("^XMP-dc:Rights$", "Real copyright"), ("^XMP-dc:Creator$", "Real artist"))]},
    {"name": "file-dates", "args": ["file-dates", "--date", STAMP], "changes": r"^$",
     "checks": [landed(("^System:FileModifyDate$", STAMP))]},
    {"name": "copy-exif-to-file", "args": ["copy", "exif-to-file"], "changes": r"^$",
     "checks": [landed(("^System:FileModifyDate$", source_value("^ExifIFD:DateTimeOriginal$")))]},
    {"name": "copy-file-to-exif", "args": ["copy", "file-to-exif"], "changes": DATE_CHANGES,
     "checks": [landed(("^ExifIFD:DateTimeOriginal$", source_value("^System:FileModifyDate$", lambda v: v[:19])))]},
    # The storage volume keeps no creation dates: both copies leave the content as it is.
    {"name": "copy-created-to-modified", "args": ["copy", "created-to-modified"], "changes": r"^$"},
    {"name": "copy-modified-to-created", "args": ["copy", "modified-to-created"], "changes": r"^$"},
    # Each photo's complete set exported, then applied back onto it: nothing may change.
    # (The IPTC block is written again, so its digest is the new block's.)
    {"name": "apply", "export": "all", "args": ["apply", "all"], "changes": r"^Photoshop:IPTCDigest$"},
    # Photos without a position (or far from any town) are skipped with the reason.
    {"name": "places", "args": ["places"], "skips": r"has no GPS position|no populated place within",
     "changes": r"^(IPTC\d*:(City|Province-State|Country-PrimaryLocationName|Country-PrimaryLocationCode"
                r"|ApplicationRecordVersion|CodedCharacterSet)|XMP-photoshop:(City|State|Country)"
                r"|XMP-iptcCore:CountryCode|Photoshop:IPTCDigest)$"},
    {"name": "copy-name-to-comment", "args": ["copy", "name-to-comment"],
     "changes": r"^(ExifIFD:UserComment|IFD0:(ImageDescription|XPComment)|XMP-exif:UserComment)$",
     "checks": [landed((r"^(ExifIFD|XMP-exif):UserComment$", file_stem))]},
    {"name": "strip-gps", "args": ["strip", "gps"], "changes": r"^(GPS:.*|XMP-exif:GPS\w*)$",
     "checks": [removed_rule(r"^(GPS:.*|XMP-exif:GPS\w*)$", "position")]},
    {"name": "strip-exif", "args": ["strip", "exif"],
     "changes": rf"^({EXIF_GROUPS}:.*|{IN_MAKER_NOTES}:.*|{XMP_EXIF}:.*)$",
     "checks": [removed_rule(rf"^(ExifIFD:.*|InteropIFD:.*|{MAKER_GROUPS}:.*|XMP-(exif|exifEX):(?!GPS).*)$", "EXIF")]},
    {"name": "strip-iptc", "args": ["strip", "iptc"], "changes": rf"^(IPTC\d*:.*|{XMP_IPTC}(:.*)?|Photoshop:IPTCDigest)$",
     "checks": [removed_rule(rf"^(IPTC\d*:.*|{XMP_IPTC}(:.*)?)$", "IPTC")]},
    {"name": "strip-exif+gps", "args": ["strip", "exif+gps"],
     "changes": rf"^({EXIF_GROUPS}:.*|GPS:.*|{IN_MAKER_NOTES}:.*|{XMP_EXIF}:.*)$",
     "checks": [removed_rule(rf"^(ExifIFD:.*|InteropIFD:.*|GPS:.*|{MAKER_GROUPS}:.*|XMP-(exif|exifEX):.*)$",
                             "EXIF or position")]},
    {"name": "strip-all", "args": ["strip", "all"], "changes": r".*",
     "checks": [removed_rule(rf"^(?!(IFD\d+|SubIFD\d*):{STRUCTURAL}$)({EXIF_GROUPS}|GPS|IPTC\d*|XMP-\w+|{MAKER_GROUPS}):.*$",
                             "metadata")]},
]

# The media operations (audio, video), checked with ffprobe. Each entry: name, the command line
# after `lumetag-cli --storage DIR`, "kinds" (corpus folders: "audio", "video") and "checks", a list
# of functions (source path, output path) -> [(rule, problem)]. Each file runs on its own (the panel
# shows the first file, and its values would otherwise go into the others).
def ffprobe(path):
    proc = subprocess.run(["ffprobe", "-v", "error", "-of", "json", "-show_format", "-show_streams", path],
                          capture_output=True, text=True, errors="replace")
    try:
        return json.loads(proc.stdout or "{}")
    except json.JSONDecodeError:
        return {}


def media_streams(info):
    """(audio streams, video streams without covers, duration or None)."""
    streams = info.get("streams", [])
    audio = [s for s in streams if s.get("codec_type") == "audio"]
    video = [s for s in streams if s.get("codec_type") == "video" and not s.get("disposition", {}).get("attached_pic")]
    duration = info.get("format", {}).get("duration")
    return len(audio), len(video), float(duration) if duration else None


def audio_md5(path):
    proc = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-c", "copy", "-f", "md5", "-"],
                          capture_output=True, text=True, errors="replace")
    return proc.stdout.strip() if proc.returncode == 0 else None


def format_tags(info):
    """The container's tags, and the audio stream's (where Ogg keeps its comments)."""
    tags = {}
    for s in info.get("streams", []):
        if s.get("codec_type") == "audio":
            tags.update({k.lower(): v for k, v in s.get("tags", {}).items()})
            break
    tags.update({k.lower(): v for k, v in info.get("format", {}).get("tags", {}).items()})
    return tags


# Format tags that name the program that wrote the file or its layout, not what it says.
MEDIA_VOLATILE = re.compile(r"^(language|encoder|major_brand|minor_version|compatible_brands|creation_time|vendor_id"
                            r"|encoded_by|handler_name|id3v2_priv\..*)$")


def same_media(src, out):
    """The output holds the source's streams, length and audio packets."""
    a, b = ffprobe(src), ffprobe(out)
    (sa, sv, sd), (oa, ov, od) = media_streams(a), media_streams(b)
    problems = []
    if (sa, sv) != (oa, ov):
        problems.append(("streams", f"audio/video streams {sa}/{sv} -> {oa}/{ov}"))
    if sd and od and abs(sd - od) > max(0.1, 0.01 * sd):
        problems.append(("streams", f"duration {sd:.3f} s -> {od:.3f} s"))
    if sa and audio_md5(src) != audio_md5(out):
        problems.append(("audio", "the audio packets differ"))
    return problems


def tags_kept_except(changed):
    def check(src, out):
        s, o = format_tags(ffprobe(src)), format_tags(ffprobe(out))
        lost = [k for k in s if k not in changed and not MEDIA_VOLATILE.match(k) and s[k] and k not in o]
        moved = [f"{k}: {s[k][:30]!r} -> {o[k][:30]!r}" for k in s
                 if k not in changed and not MEDIA_VOLATILE.match(k) and k in o and o[k] != s[k]]
        problems = []
        if lost:
            problems.append(("kept", "tags lost: " + ", ".join(sorted(lost)[:8])))
        if moved:
            problems.append(("kept", "values changed: " + "; ".join(moved[:4])))
        return problems
    return check


def title_is(title):
    def check(src, out):
        got = format_tags(ffprobe(out)).get("title")
        return [] if got == title else [("kept", f"title {got!r}, expected {title!r}")]
    return check


def no_tags_left(src, out):
    left = [k for k, v in format_tags(ffprobe(out)).items() if v and not MEDIA_VOLATILE.match(k)]
    return [("removed", "tags left: " + ", ".join(sorted(left)[:8]))] if left else []


MEDIA_OPERATIONS = [
    {"name": "media-save", "args": ["media", "save", "--title", "Real title"], "kinds": ["audio"],
     "checks": [same_media, title_is("Real title"), tags_kept_except({"title"})]},
    {"name": "media-strip", "args": ["media", "strip"], "kinds": ["audio"],
     "checks": [same_media, no_tags_left]},
]


# ---------------------------------------------------------------------------------------------------
def exiftool_dump(paths, jobs):
    """exiftool -j -a -G1 -n -validate -warning -all over paths, in parallel chunks."""
    if not paths:
        return {}
    chunks = [paths[i::jobs] for i in range(jobs) if paths[i::jobs]]

    def run(chunk):
        with tempfile.NamedTemporaryFile("w", suffix=".args", delete=False) as argfile:
            argfile.write("\n".join(chunk) + "\n")
        try:
            proc = subprocess.run(["exiftool", "-j", "-a", "-G1:4", "-n", "-validate", "-warning", "-all",
                                   "-charset", "filename=UTF8", "-@", argfile.name],
                                  capture_output=True, text=True, errors="replace",
                                  env=dict(os.environ, TZ="Europe/Berlin"))
        finally:
            os.unlink(argfile.name)
        return json.loads(proc.stdout or "[]")

    result = {}
    with futures.ThreadPoolExecutor(jobs) as pool:
        for records in pool.map(run, chunks):
            for record in records:
                result[os.path.realpath(record["SourceFile"])] = record
    return result


def by_tag(record):
    """{"Group:Tag": [values]}: exiftool numbers duplicate tag names (Copy1, Copy2, …) in the order it
    meets them, so a tag added before another of the same name renumbers it; compare by group and
    name, as multisets."""
    out = {}
    for key, value in record.items():
        out.setdefault(re.sub(r":Copy\d+:", ":", key), []).append(json.dumps(value, sort_keys=True))
    return out


def warnings_of(record):
    found = set()
    for key, value in record.items():
        if re.match(r"^ExifTool:(Copy\d+:)?Warning$", key):
            found.add(re.sub(r"\d+", "N", str(value)))
    return found


def compare(src, out, changes):
    problems = []
    allowed = re.compile(changes)
    lost, changed = [], []
    src_tags, out_tags = by_tag(src), by_tag(out)
    # IPTC spread over several Photoshop resources (IPTC, IPTC2, …) is written back as one: its
    # datasets are looked for in every IPTC group of the output.
    iptc_pool = {}
    for key, values in out_tags.items():
        m = re.match(r"^IPTC\d*:(.*)$", key)
        if m:
            iptc_pool.setdefault(m.group(1), []).extend(values)
    for key, values in src_tags.items():
        if VOLATILE.match(key) or allowed.match(key):
            continue
        if key == "File:FileType" and values == ['"WEBP"'] and out_tags.get(key) == ['"Extended WEBP"']:
            continue
        m = re.match(r"^IPTC\d*:(.*)$", key)
        found = iptc_pool.get(m.group(1)) if m else out_tags.get(key)
        if not found:
            lost.append(key)
            continue
        remaining = found if m else list(found)
        for value in values:
            if value in remaining:
                remaining.remove(value)
            else:
                changed.append(f"{key}: {value[:40]} -> {' | '.join(v[:40] for v in found)}")
                break
    if lost:
        problems.append(("kept", f"{len(lost)} tags lost: " + ", ".join(lost[:8]) + (" …" if len(lost) > 8 else "")))
    if changed:
        problems.append(("kept", f"{len(changed)} values changed: " + "; ".join(changed[:4])
                         + (" …" if len(changed) > 4 else "")))
    new_warnings = warnings_of(out) - warnings_of(src)
    if new_warnings:
        problems.append(("warnings", "new: " + "; ".join(sorted(new_warnings))))
    return problems


def value_problems(entry, tags):
    """The pixel size and the signed position and altitude `show` reads, against exiftool's."""
    problems = []
    props, display = entry.get("properties", {}), entry.get("display", {})
    size = str(tags.get("Composite:ImageSize", "")).replace("x", " ").split()
    if len(size) == 2 and "PixelWidth" in props:
        if [str(props.get("PixelWidth")), str(props.get("PixelHeight"))] != size:
            problems.append(f"pixel size {props.get('PixelWidth')}x{props.get('PixelHeight')}, exiftool {'x'.join(size)}")
    for ours, theirs in (("gpsLatilab", "Composite:GPSLatitude"), ("gpsLongtlab", "Composite:GPSLongitude"),
                         ("gpsAitlab", "Composite:GPSAltitude")):
        text, value = display.get(ours, ""), tags.get(theirs)
        if value is None or isinstance(value, str):
            if text and ours != "gpsAitlab":
                problems.append(f"{ours} shows {text!r} where exiftool finds no position")
            continue
        try:
            shown = float(text.split()[0]) if text else None
        except ValueError:
            shown = None
        if shown is None or abs(shown - float(value)) > 1e-6 * max(1.0, abs(float(value))):
            problems.append(f"{ours} shows {text!r}, exiftool {value}")
    return problems


# The CLI's warning for an output it copied as it was because the type cannot be rewritten: the
# change asked for is not in it, so the file must be one NOT_WRITABLE lists.
COPIED_UNCHANGED = re.compile(r"copied unchanged, this file type cannot be rewritten")


def run_cli(cli, storage, args, files, env, warnings=None):
    os.makedirs(storage, exist_ok=True)
    proc = subprocess.run([cli, "--storage", storage] + args + ["--"] + files,
                          capture_output=True, text=True, errors="replace", env=env)
    outputs = [os.path.realpath(line) for line in proc.stdout.splitlines() if line.strip()]
    skips = {}
    for line in proc.stderr.splitlines():
        m = re.match(r"^lumetag-cli: warning: (/.*?): (.*)$", line)
        if m:
            if warnings is not None:
                warnings[os.path.realpath(m.group(1))] = m.group(2)
            continue
        m = re.match(r"^lumetag-cli: (/.*?): (.*)$", line)
        if m:
            skips[os.path.realpath(m.group(1))] = m.group(2)
    return proc.returncode, outputs, skips


def export_and_apply(cli, storage, op, files, env, warnings, jobs):
    """Exports each file's set on its own (apply takes a list's first entry) and applies it back onto
    the file, all outputs in storage; answers as run_cli does."""
    def one(index_and_file):
        index, f = index_and_file
        plist_dir = os.path.join(storage + "-lists", str(index))
        rc, lists, skips = run_cli(cli, plist_dir, ["export", op["export"]], [f], env)
        if rc != 0 or not lists:
            return rc, [], {os.path.realpath(f): "export: " + skips.get(os.path.realpath(f), f"no list (exit {rc})")}, {}
        said = {}
        rc, outs, skips = run_cli(cli, storage, op["args"] + [lists[0]], [f], env, said)
        return rc, outs, skips, said

    rc, outputs, skips = 0, [], {}
    with futures.ThreadPoolExecutor(jobs) as pool:
        for r, outs, sk, said in pool.map(one, enumerate(files)):
            rc = max(rc, r)
            outputs.extend(outs)
            skips.update(sk)
            warnings.update(said)
    return rc, outputs, skips


def not_writable_entry(label):
    return next((pattern for pattern in NOT_WRITABLE if fnmatch.fnmatch(label, pattern)), None)


def dropped_at_fetch(corpus):
    """{reason: count} of the files scripts/realfiles left out (its DROPPED list)."""
    counts = {}
    path = os.path.join(corpus, "DROPPED")
    for line in open(path, encoding="utf-8", errors="replace") if os.path.exists(path) else []:
        fields = line.rstrip("\n").split("\t")
        if len(fields) == 4:
            counts[fields[3]] = counts.get(fields[3], 0) + 1
    return counts


def exception_for(label, rule):
    for (pattern, r), reason in EXCEPTIONS.items():
        if fnmatch.fnmatch(label, pattern) and (r == rule or r == "*"):
            return (pattern, r)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--fetch", required=True, help="scripts/realfiles")
    parser.add_argument("--only", default="*", help="glob over package/name")
    parser.add_argument("--operations", default="*", help="glob over operation names")
    parser.add_argument("--keep", help="scratch folder to keep (default: a temporary one)")
    opts = parser.parse_args()

    fetch = subprocess.run([opts.fetch], capture_output=True, text=True)
    if fetch.returncode != 0:
        sys.stderr.write(fetch.stderr)
        print("realfiles: FAILED: the corpus could not be fetched (no network to the Debian archive?)")
        return 1
    corpus = fetch.stdout.strip().splitlines()[-1]

    env = dict(os.environ, TZ="Europe/Berlin", QT_QPA_PLATFORM="offscreen")
    jobs = max(2, os.cpu_count() or 2)
    scratch = opts.keep or tempfile.mkdtemp(prefix="lumetag-realfiles-")
    if opts.keep:
        shutil.rmtree(scratch, ignore_errors=True)
        os.makedirs(scratch)
    else:
        # Some 400 MB of outputs: gone however the run ends, a failure or a timeout's SIGTERM too.
        atexit.register(shutil.rmtree, scratch, True)
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    photo_root = os.path.join(corpus, "photo")
    packages = {}
    for pkg in sorted(os.listdir(photo_root)):
        names = sorted(os.listdir(os.path.join(photo_root, pkg)))
        files = [os.path.join(photo_root, pkg, n) for n in names if fnmatch.fnmatch(f"{pkg}/{n}", opts.only)]
        if files:
            packages[pkg] = files
    label_of = {os.path.realpath(f): f"{pkg}/{os.path.basename(f)}" for pkg, fs in packages.items() for f in fs}
    sources = exiftool_dump(list(label_of), jobs)

    failures, pending, used_exceptions = [], [], set()
    counts = {"outputs": 0, "not writable": 0, "skipped as expected": 0}
    used_not_writable, not_writable_seen, unchanged_outputs = set(), {}, set()

    def fail(label, op, rule, text, media=False):
        exc = exception_for(label, rule)
        if exc:
            used_exceptions.add(exc)
        # The photo entries ("*") do not cover the media operations: those name them.
        elif any(fnmatch.fnmatch(op, o) and rule == r and fnmatch.fnmatch(label, f) and not (media and o == "*")
                 for o, r, f in PENDING):
            pending.append(f"{op:22} {rule:9} {label}: {text}")
        else:
            failures.append(f"{op:22} {rule:9} {label}: {text}")

    def run_operation(op):
        """Runs one operation over every package; returns [(op, src, out)] and records skips."""
        pairs = []
        for pkg, files in packages.items():
            storage = os.path.join(scratch, op["name"], pkg)
            warnings = {}
            if op.get("export"):
                rc, outputs, skips = export_and_apply(opts.cli, storage, op, files, env, warnings, jobs)
            else:
                rc, outputs, skips = run_cli(opts.cli, storage, op["args"], files, env, warnings)
            by_name = {os.path.basename(o): o for o in outputs}
            for f in files:
                src = os.path.realpath(f)
                out = by_name.get(os.path.basename(f))
                unchanged = out is not None and COPIED_UNCHANGED.search(warnings.get(out, ""))
                # The export before an apply reads the photo's properties, which some of these types
                # (BMP and JPEG 2000 variants Qt cannot decode) do not give.
                refused = out is None and (NOT_WRITABLE_SKIP.search(skips.get(src, "")) or
                                           (op.get("export") and skips.get(src, "").startswith("export:")
                                            and not_writable_entry(label_of[src])))
                if unchanged or refused:
                    said = warnings[out] if unchanged else skips[src]
                    entry = not_writable_entry(label_of[src])
                    if entry:
                        used_not_writable.add(entry)
                        counts["not writable"] += 1
                        not_writable_seen.setdefault(label_of[src], {}).setdefault(said, []).append(op["name"])
                    else:
                        fail(label_of[src], op["name"], "written", said + " (not in NOT_WRITABLE)")
                    if unchanged:
                        unchanged_outputs.add(out)
                        counts["outputs"] += 1
                        pairs.append((op, src, out))
                elif out is None and op.get("skips") and re.search(op["skips"], skips.get(src, "")):
                    counts["skipped as expected"] += 1
                elif out is None:
                    fail(label_of[src], op["name"], "written", skips.get(src, f"no output (exit {rc})"))
                else:
                    counts["outputs"] += 1
                    pairs.append((op, src, out))
        return pairs

    selected = [op for op in PHOTO_OPERATIONS if fnmatch.fnmatch(op["name"], opts.operations)]
    pairs = []
    with futures.ThreadPoolExecutor(2) as pool:
        for result in pool.map(run_operation, selected):
            pairs.extend(result)
    outputs = exiftool_dump([out for _, _, out in pairs], jobs)

    for op, src, out in pairs:
        label = label_of[src]
        s, o = sources.get(src, {}), outputs.get(out, {})
        for rule, text in compare(s, o, op["changes"]):
            fail(label, op["name"], rule, text)
        for check in op.get("checks", []):
            for found in check(s, o):
                rule, text = found if isinstance(found, tuple) else ("removed", found)
                # An unchanged copy (the type cannot be rewritten, NOT_WRITABLE) holds no change.
                if not (rule == "landed" and out in unchanged_outputs):
                    fail(label, op["name"], rule, text)

    # Values read right: what `show` reads of each source against exiftool's reading.
    if opts.operations == "*" or fnmatch.fnmatch("show", opts.operations):
        for pkg, files in packages.items():
            proc = subprocess.run([opts.cli, "show", "--"] + files, capture_output=True, text=True,
                                  errors="replace", env=env)
            try:
                shown = json.loads(proc.stdout or "[]")
            except json.JSONDecodeError:
                fail(pkg, "show", "values", "show printed no JSON")
                continue
            for entry in shown:
                src = os.path.realpath(entry.get("path", ""))
                if src in label_of:
                    for text in value_problems(entry, sources.get(src, {})):
                        fail(label_of[src], "show", "values", text)

    # A batch run twice gives the same bytes (the XMP toolkit and every writer are deterministic,
    # whatever the other files a run reads on its other threads): an edit, and a removal that
    # rewrites the XMP packet.
    for twice in [op for op in selected if op["name"] in ("edit", "strip-exif")]:
        for pkg, files in packages.items():
            first = os.path.join(scratch, twice["name"], pkg)
            second = os.path.join(scratch, twice["name"] + "-again", pkg)
            if not os.path.isdir(first):
                continue
            rc, _, skips = run_cli(opts.cli, second, twice["args"], files, env)
            reasons = {os.path.basename(path): why for path, why in skips.items()}
            for name in sorted(os.listdir(first)):
                a, b = os.path.join(first, name), os.path.join(second, name)
                src_label = f"{pkg}/{name}"
                if not os.path.exists(b):
                    fail(src_label, twice["name"], "identical",
                         f"no output in the second run (exit {rc}: {reasons.get(name, 'no reason given')})")
                elif open(a, "rb").read() != open(b, "rb").read():
                    fail(src_label, twice["name"], "identical", "outputs of two runs differ")

    def run_media(op, kind, pkg, f):
        label = f"{pkg}/{os.path.basename(f)}"
        storage = os.path.join(scratch, op["name"], kind, pkg, os.path.basename(f))
        rc, outs, skips = run_cli(opts.cli, storage, op["args"], [f], env)
        if not outs:
            return [(label, "written", skips.get(os.path.realpath(f), f"no output (exit {rc})"))]
        return [(label, rule, text) for check in op["checks"] for rule, text in check(f, outs[0])]

    media_jobs = []
    for op in MEDIA_OPERATIONS:
        if not fnmatch.fnmatch(op["name"], opts.operations):
            continue
        for kind in op["kinds"]:
            root = os.path.join(corpus, kind)
            for pkg in sorted(os.listdir(root)) if os.path.isdir(root) else []:
                for n in sorted(os.listdir(os.path.join(root, pkg))):
                    if fnmatch.fnmatch(f"{pkg}/{n}", opts.only):
                        media_jobs.append((op, kind, pkg, os.path.join(root, pkg, n)))
    with futures.ThreadPoolExecutor(jobs) as pool:
        for (op, _, _, _), found in zip(media_jobs, pool.map(lambda j: run_media(*j), media_jobs)):
            counts["outputs"] += 1
            for label, rule, text in found:
                fail(label, op["name"], rule, text, media=True)

    stale = [k for k in EXCEPTIONS if k not in used_exceptions]
    stale_not_writable = [k for k in NOT_WRITABLE if k not in used_not_writable]
    dropped = dropped_at_fetch(corpus)
    print(f"realfiles: {len(label_of)} photos, {len(selected)} photo operations, "
          f"{counts['outputs']} outputs, {counts['not writable']} skips or unchanged copies of "
          f"{len(not_writable_seen)} files of types that cannot be written (NOT_WRITABLE), {counts['skipped as expected']} skips the operation gives (no position), "
          f"{len(used_exceptions)} listed exceptions used, {len(pending)} pending, {len(failures)} failures")
    print(f"realfiles: left out at fetch: {sum(dropped.values())} files ("
          + ", ".join(f"{n} {why}" for why, n in sorted(dropped.items())) + f"; listed in {corpus}/DROPPED)")
    for label in sorted(not_writable_seen):
        said = "; ".join(f"{text} ({', '.join(ops)})" for text, ops in sorted(not_writable_seen[label].items()))
        print(f"realfiles: not writable: {label}: {NOT_WRITABLE[not_writable_entry(label)]}. CLI: {said}")
    whole_run = opts.only == "*" and opts.operations == "*"
    for k in stale if whole_run else []:
        print(f"realfiles: note: exception no longer needed: {k[0]} ({k[1]})")
    for k in stale_not_writable if whole_run else []:
        print(f"realfiles: note: NOT_WRITABLE entry no longer needed: {k}")
    for line in pending:
        print("PENDING " + line)
    for line in failures:
        print("FAIL " + line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
