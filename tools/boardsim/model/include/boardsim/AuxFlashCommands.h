// The control words of the AUX flash mailbox (AuxFlashMailbox), after "aux" (hexadecimal
// addresses and bytes, decimal counts and times):
//   flash-get <addr> <count>   flash-set <addr> <byte>...   flash-crc <addr> <count>
//   flash-id <manufacturer> <device>        flash-delay <ms> (before each reply)
//   flash-split <S> (the frames' split size, default 255)
//   flash-version <major> <minor> <ms>      (0x50A and 0x50B after the time)
//   flash-fault corrupt|refuse|withhold <n>    flash-fault off
//   flash-messages                          the messages handed over, "; "-separated (and clear)
#pragma once

#include "boardsim/AuxFlashMailbox.h"

#include <string>
#include <vector>

namespace boardsim {

std::string auxFlashCommand(AuxFlashMailbox& mailbox, const std::vector<std::string>& words);

} // namespace boardsim
