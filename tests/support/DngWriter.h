#pragma once

#include <QByteArray>
#include <QString>

// A minimal DNG written by hand: one uncompressed 16-bit Bayer (RGGB) image with just the tags a
// raw decoder needs (CFA layout, levels, a colour matrix and the as-shot neutral).
namespace testsupport {

struct DngOptions
{
    int width = 64;
    int height = 64;
    QByteArray make = "Lumetag";
    QByteArray model = "Bayer Test";
};

QByteArray makeDng(const DngOptions &options = {});
bool writeDng(const QString &path, const DngOptions &options = {});

} // namespace testsupport
