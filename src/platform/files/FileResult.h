#pragma once

#include <QString>

namespace files {

// The outcome of a file operation as a value the caller can act on.
struct FileResult
{
    enum class Status {
        Written,      // the path now holds the new content
        KeptExisting, // asked not to replace: the file already at the path was left as it was
        Failed,       // nothing new at the path; an existing file there is untouched
    };
    Status status = Status::Failed;
    QString error; // why it failed, for a person to read

    bool ok() const { return status != Status::Failed; }
    bool written() const { return status == Status::Written; }

    static FileResult success() { return {Status::Written, {}}; }
    static FileResult kept() { return {Status::KeptExisting, {}}; }
    static FileResult failure(const QString &message) { return {Status::Failed, message}; }
};

// A file an operation over many passed over, and why (for a person to read).
struct Skipped
{
    QString path;
    QString reason;
};

} // namespace files
