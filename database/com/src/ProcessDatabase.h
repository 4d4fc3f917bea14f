// The process's one mapping of "databases.vod", shared by every object and thread.
#pragma once

#include <cstdint>

namespace dbo {

// The first byte of the mapped database. The first call in the process regenerates the file
// when it is missing or stale and maps it; concurrent first callers wait for that opening.
// Once mapped, the mapping stays for the life of the library. A failed opening throws its text
// ("Unknown exception while generating database" when it has none) and leaves the database
// unopened, so the next request tries again.
const uint8_t* getDatabase();

// The digest of the mapped database's checked bytes, taken once from its check (not by reading
// the file again): two processes whose digests are equal map the same database. Throws as getDatabase.
uint64_t getDatabaseDigest();

} // namespace dbo
