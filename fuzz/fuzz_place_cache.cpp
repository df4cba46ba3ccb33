// The place cache reader. The input is a cache file without its closing checksum, which is added
// here: otherwise nearly every input would stop at the checksum and the reader behind it would go
// unexplored.
#include "FuzzSupport.h"

#include "geo/places/PlaceCache.h"

#include <QtEndian>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    namespace internal = places::internal;
    QByteArray bytes = fuzzsupport::bytesOf(data, size);
    char sum[8];
    qToLittleEndian(internal::placeCacheChecksum(bytes), sum);
    bytes.append(sum, 8);
    const QByteArray key = "fuzz\n";
    const std::optional<QList<places::Place>> read = internal::decodePlaceCache(bytes, key);
    if (!read)
        return 0;
    for (const places::Place &p : *read) {
        FUZZ_CHECK(!p.name.isEmpty());
        FUZZ_CHECK(std::isfinite(p.latitude) && p.latitude >= -90 && p.latitude <= 90);
        FUZZ_CHECK(std::isfinite(p.longitude) && p.longitude >= -180 && p.longitude <= 180);
    }
    // What was read, written again, reads back the same.
    const std::optional<QList<places::Place>> again = internal::decodePlaceCache(internal::encodePlaceCache(*read, key), key);
    FUZZ_CHECK(again && again->size() == read->size());
    for (qsizetype i = 0; i < read->size(); ++i)
        FUZZ_CHECK((*again)[i].name == (*read)[i].name && (*again)[i].timeZone == (*read)[i].timeZone
                   && (*again)[i].population == (*read)[i].population);
    return 0;
}
