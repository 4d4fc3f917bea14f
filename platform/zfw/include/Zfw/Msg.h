#pragma once

#include "Zfw/ZfwExport.h"
#include "ztk/string.h"

namespace Zfw {

// Command and message ids bound to names, one table for the whole process (every module sees
// the same binding). Usable from static initialisers; thread-safe; never released.
//
// Requested ids come from kFirstId..kLastId, a 16-bit block that no fixed id of the framework,
// the docking kit or the editors uses; a request never gets an id that was reserved before.
// Inside a block of n ids the name of id first + k (0 < k < n) is "name+k", and
// requestExistingWindowMessage("name+k") gives that id back.
class ZFW_API Msg {
public:
    static constexpr unsigned int kFirstId = 0x9000;
    static constexpr unsigned int kLastId = 0xA7FF;

    // The id bound to the name; binds the next free id on the first request. 0 for a null or
    // empty name, or when the block is used up.
    static unsigned int requestWindowMessage(const char* name);
    // The first of count consecutive ids bound to the name (a count of 0 counts 1). A name bound
    // before keeps its binding: its first id is returned, whatever the count.
    static unsigned int requestWindowMessageRange(const char* name, unsigned int count);
    // Binds the name to the fixed id and returns id. Later requests and look-ups of the name
    // give id, also when the name was requested before (the earlier id keeps its name); a name
    // already reserved to another id is rebound. An id bound before keeps its first name for
    // getStringID.
    static unsigned int reserveWindowsMessage(const char* name, unsigned int id);
    // The id bound to the name (or "name+k" inside a block); 0 when the name is unknown.
    static unsigned int requestExistingWindowMessage(const char* name);
    // The name of an id handed out or reserved; empty for an unknown id.
    static ztk::string getStringID(unsigned int id);
};

} // namespace Zfw
