#pragma once

#include "platform/imageio/TagTable.h"

#include <QVariant>

#include <exiv2/exiv2.hpp>

#include <memory>

// Conversions between Exiv2 values and property-set values, by value form.
namespace imageio::internal {

QVariant toProperty(const Exiv2::Value &value, ValueForm form);

// An Exiv2 value of the given type holding the property value; null when the value has no
// sensible form for that type (a dictionary for a number, a text for a rational, …).
std::unique_ptr<Exiv2::Value> toExiv2Value(const QVariant &value, ValueForm form, Exiv2::TypeId type);

// The nearest rational with a denominator that keeps both parts in 32 bits.
std::pair<qint64, qint64> rationalFor(double x, bool isSigned);

} // namespace imageio::internal
