#pragma once

#include <QByteArray>

namespace files {

// The private temporary files our writers make beside their outputs. They have one short,
// recognisable form, ".lumetag-" eight random letters or digits and the output's extension, so
// that a 255-byte output name still has a temporary name and a later run can tell them apart.
struct TemporaryFile
{
    int fd = -1;       // open for writing, locked while its writer holds it
    QByteArray path;   // native bytes
    int error = 0;     // errno when fd is -1
};

// Creates a new temporary file in folder (native bytes) exclusively, mode 0600, with the
// extension of targetName.
TemporaryFile createTemporaryFile(const QByteArray &folder, const QByteArray &targetName);

bool isTemporaryName(const QByteArray &name);

// Removes the temporary files of ours in folder that a run which ended without cleaning up left
// behind: older than this process, and not held by a writer. Runs once per folder and process.
void removeStaleTemporaryFiles(const QByteArray &folder);

} // namespace files
