// What the benchmarks on the DDC2Bi road share: timing, a chip component in CKavrel.exe whose
// DDC2Bi chain (waits and polling 0) reaches the parallel-port board's DDC/CI chip, and the
// plug-in DDC object of this process on the same bus model for the link's own time. The chip's
// set-up in the server is boardsim/ServerChip.h's.
#pragma once

#include "CKavrel7Pointers.h"
#include "boardsim/ServerChip.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ddcbench {

// Ends the program with the failure's code.
void check(HRESULT hr, const char* what);
// Microseconds per run of `action` (after one run not counted).
double timed(int runs, const std::function<void()>& action);

// A connected project of a CKavrel.exe started with the board `board` (control commands
// separated by ";"): the chip's features "ddc-in", "ddc2bi" (with `messengerProperties`) and
// the further entries, each loaded from its entry.
serverchip::ServerChip connectedChip(const char* board, serverchip::Properties messengerProperties,
                                     const std::vector<IKV_DatabaseObjectPtr>& moreFeatures);

// Runs `use` with the plug-in DDC object of this process (ParPort.ckvp, the board set up by
// the commands) joined by a transaction; the DDC object wants DDC2Bi frames.
void withLinkMessenger(std::initializer_list<const char*> board,
                       const std::function<void(IKV_Messenger*, IKV_Transaction*)>& use);

} // namespace ddcbench
