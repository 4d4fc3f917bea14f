// The slave-address forcing poll of ForceSA and ForceSA3: one byte sent on the raw channel,
// outside the messenger's framing, until the board answers with the expected byte or the time
// runs out. On a stream the line runs at 19200 baud for the poll (through the input stream's
// IKV_SerialSettings) and gets its previous rate back on every path.
#pragma once

#include "ServerPointers.h"

namespace CKavrel {

struct ForceSaPoll {
    unsigned char send;
    unsigned char expected;
    unsigned long timeoutSeconds;
    // ForceSA3's rules: a reply of another length than one fails at once, and a failed transfer
    // is passed on once the transaction is no longer open. ForceSA ignores both and goes on
    // (a failed stream write ends its poll).
    bool strict;
    // Raises the command's time-out error.
    [[noreturn]] void (*timedOut)();
};

inline constexpr long kForceSaBaudRate = 19200;

void pollStream(const ForceSaPoll& poll, IKV_Transaction* transaction, IKV_Stream* raw, IKV_Stream* input);
void pollI2C(const ForceSaPoll& poll, IKV_Transaction* transaction, IKV_I2C* raw);

} // namespace CKavrel
