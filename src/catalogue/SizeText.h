#pragma once

#include <QString>
#include <cstdint>

// The size text shown wherever a file size is shown: "%d bytes", then "%.2f KB" … "%.2f TB" in
// decimal units, computed in single precision step by step as the original display did.
char *size_to_unit(uint64_t size, char *out_buffer); // out_buffer: at least 100 bytes
QString sizeText(uint64_t size);
