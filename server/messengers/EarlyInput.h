// What a framing link reads before it sends a request, so that no request takes it for its
// reply. Both interfaces are between links of the server's own process and never marshalled.
#pragma once

#include "ServerPointers.h"

#include <unknwn.h>

#include <vector>

namespace CKavrel {

// A byte stream whose reads of time-out 0 do not wait (a stream-in link over its plug-in
// connection): it hands over the bytes that have already arrived. Its failures carry their error
// information as the stream's own (IID_IKV_Stream).
struct IWaitingBytes : IUnknown {
    // The bytes there now, at most `limit`, in a new array of the caller's (empty when none).
    virtual HRESULT STDMETHODCALLTYPE TakeWaiting(IKV_Transaction* transaction, long limit, SAFEARRAY** bytes) = 0;
};

// {291BBA08-CF21-4718-BDB9-83F7C5DEABD1}
inline constexpr IID IID_IWaitingBytes = {0x291BBA08, 0xCF21, 0x4718, {0xBD, 0xB9, 0x83, 0xF7, 0xC5, 0xDE, 0xAB, 0xD1}};

// A framing link under a print filter. The prints it read off its line before a request: the
// filter takes them for its listeners after the send; what it does not take the link drops at
// its next receive. And a reply the filter gave up on after taking prints out of the line (its
// time-out ran out, or it failed): the link then holds that reply for late, as after a receive
// that timed out, so that no later request takes it for its own.
struct IEarlyPrints : IUnknown {
    // The print messages (first byte 0x0D) in the order they came; the link keeps none of them.
    virtual std::vector<std::vector<unsigned char>> takeEarlyPrints() = 0;
    // The receive over the link ended without the reply of the last request; nothing changes
    // when none was due.
    virtual void replyGivenUp() = 0;
};

// {CD9BC614-91E3-479E-AE5B-5D2A72E9BE13}
inline constexpr IID IID_IEarlyPrints = {0xCD9BC614, 0x91E3, 0x479E, {0xAE, 0x5B, 0x5D, 0x2A, 0x72, 0xE9, 0xBE, 0x13}};

} // namespace CKavrel
