// The dump module's command ids and window message, bound by name while the module loads.
#pragma once

namespace Dump {

extern const unsigned int MID_DUMP_OPTIONS;
extern const unsigned int MID_DUMP_CLEAR;
// Posted to a Dump View: opens its options dialog.
extern const unsigned int MID_DUMP_OPEN_OPTIONDLG;

} // namespace Dump
