#pragma once

#include "platform/imageio/PropertySet.h"

#include <QString>

// Values handed in from outside (an imported property list) checked against what their tags
// hold, before anything is written: the writer would otherwise turn a wrong-typed value into a
// different tag value ("5" for a Make given as a number) or drop it without a word (a NaN
// latitude), and a photo would come out with a damaged set.
namespace imageio {

// Empty when every value of the set (group is "{TIFF}", "{Exif}", "{GPS}", "{IPTC}" or
// "{ExifAux}") has the type and range its tag takes; otherwise the reason, naming the key. Keys
// the table does not know are not written and are not checked; sets of other groups pass.
QString setValueProblem(const QString &group, const PropertySet &set);

// The same for a whole property set: each of those sets, and the orientation.
QString propertiesValueProblem(const PropertySet &properties);

} // namespace imageio
