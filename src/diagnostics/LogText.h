#pragma once

#include <QString>
#include <QStringList>

namespace diagnostics {

// The line of the text that begins with the first occurrence of start (ignoring case): from the
// occurrence up to the first line break among the next 999 characters. No occurrence, or no
// break there, gives "".
QString getErrorMessageWholeStr(const QString &text, const QString &start);

// The backup service's log as the check reads it: the lines that contain "eMac" and not "etat",
// each as its first 19 characters (the time stamp), a space and its last "]"-separated field.
// Every line of the result ends with a line break.
QString filterTimeMachineLog(const QString &logShowOutput);

} // namespace diagnostics
