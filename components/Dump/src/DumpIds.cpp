/*
 * Obtains the ids by name during static initialisation, so they are no compile-time constants and
 * cannot be case labels.
 */
#include "DumpIds.h"

#include "Zfw/Msg.h"

namespace Dump {

const unsigned int MID_DUMP_OPTIONS = Zfw::Msg::requestWindowMessage("MID_DUMP_OPTIONS");
const unsigned int MID_DUMP_CLEAR = Zfw::Msg::requestWindowMessage("MID_DUMP_CLEAR");
const unsigned int MID_DUMP_OPEN_OPTIONDLG = Zfw::Msg::requestWindowMessage("MID_DUMP_OPEN_OPTIONDLG");

} // namespace Dump
