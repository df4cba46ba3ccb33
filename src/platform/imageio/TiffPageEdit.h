#pragma once

#include <QByteArray>
#include <QList>

// Edits to the IFD of one page of a TIFF file. Exiv2 rewrites only the first page's IFD of a
// multi-page TIFF; later pages are changed here by writing a new IFD at the end of the file and
// linking it in place of the old one (pixel data and other entries stay where they are).
namespace imageio::internal {

struct TiffEntryEdit
{
    quint16 tag = 0;
    bool remove = false;
    quint16 type = 0;   // TIFF field type, for a new value
    quint32 count = 0;
    QByteArray data;    // the value in the file's byte order
};

// The file with the page's entries edited; empty when the page cannot be found.
QByteArray editTiffPage(const QByteArray &tiff, int page, const QList<TiffEntryEdit> &edits);
// True for a big-endian ("MM") file.
bool tiffIsBigEndian(const QByteArray &tiff);

} // namespace imageio::internal
