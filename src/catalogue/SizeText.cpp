#include "catalogue/SizeText.h"

#include <cstdio>

char *size_to_unit(uint64_t size, char *out_buffer)
{
    // Thresholds are decimal and decided on the byte count, not on the printed number, so
    // 999999 bytes read "1000.00 KB".
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    if (size <= 999) {
        std::snprintf(out_buffer, 100, "%d bytes", static_cast<int>(size));
        return out_buffer;
    }
    int steps = 1;
    uint64_t limit = 999999ULL;
    while (steps < 4 && size > limit) {
        ++steps;
        limit = limit * 1000ULL + 999ULL;
    }
    float value = static_cast<float>(size);
    for (int i = 0; i < steps; ++i)
        value = value / 1000.0f;
    std::snprintf(out_buffer, 100, "%.2f %s", static_cast<double>(value), units[steps - 1]);
    return out_buffer;
}

QString sizeText(uint64_t size)
{
    char buffer[100];
    return QString::fromUtf8(size_to_unit(size, buffer));
}
