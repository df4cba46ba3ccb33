#pragma once

#include "photo/RewritePipeline.h"

#include <QString>

#include <optional>
#include <variant>

// The capture-date edits of one or more photos: saving the date window as EXIF dates or as file
// dates, and the five copy actions between EXIF dates, file dates and the comments.
namespace dateops {

// A photo's two current dates as the date window shows them: its EXIF original and digitized dates
// when it has both, else the file's creation and modification dates.
struct CurrentDates
{
    QString original;
    QString digitized;
};
CurrentDates currentDatesOf(const QString &path);

// A prepared operation, or the alert to show instead.
struct Prepared
{
    rewrite::Choices choices;
    rewrite::Operation operation;
};
struct Refusal
{
    QString message;     // "Invalid date format"
    QString information; // what the user should type
};
using PrepareResult = std::variant<Prepared, Refusal>;

PrepareResult saveAsExifDates(const QString &originalText, const QString &digitizedText);
PrepareResult saveAsFileDates(const QString &originalText);

enum class Copy {
    ExifDateToFileDates,      // ClickCopyExifDateToCreateDateAction
    CreatedDateToCameraDate,  // ClickCopyCreatedDateToCameraDateAction
    CreatedDateToModifyDate,  // ClickCopyCreatedDateToModifyDateAction
    ModifyDateToCreatedDate,  // ClickCopyModiyDateToCreateDateAction
    FileNameToComments,       // ClickCopyFileNameToCommentsAction
};
Prepared copyAction(Copy which);

// The file name without its extension: "IMG_0001.JPG" → "IMG_0001", "a.b.jpg" → "a.b".
QString baseNameForComment(const QString &fileName);

Refusal invalidDateRefusal();

} // namespace dateops
