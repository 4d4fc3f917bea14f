// The library's private messages, requested by name when the library loads.
#pragma once

#include "Zfw/Msg.h"

namespace KavrelCtrls {

// Being inline, each of these is one variable per module however many units include the header, so
// its name is requested once there.
inline const unsigned int MID_SHOW_REGISTERS_IN_CATEGORY =
    Zfw::Msg::requestWindowMessage("MID_SHOW_REGISTERS_IN_CATEGORY");
inline const unsigned int MSG_ENDLABELEDIT = Zfw::Msg::requestWindowMessage("MSG_ENDLABELEDIT");
// The grid bench, a module of its own, compares dispatched messages with its own copy of this id;
// they match because equal names give equal ids.
inline const unsigned int MSG_REFRESHENTRIES = Zfw::Msg::requestWindowMessage("MSG_REFRESHENTRIES");
inline const unsigned int MID_INLINEBITFIELD_DESTROY = Zfw::Msg::requestWindowMessage("MID_INLINEBITFIELD_DESTROY");
inline const unsigned int MID_EDITVALUE_CHANGE = Zfw::Msg::requestWindowMessage("MID_EDITVALUE_CHANGE");
inline const unsigned int MID_INLINECOMBOBOX_DESTROY = Zfw::Msg::requestWindowMessage("MID_INLINECOMBOBOX_DESTROY");
inline const unsigned int MID_INLINECOMBOBOX_END_EDIT =
    Zfw::Msg::requestWindowMessage("MID_INLINECOMBOBOX_END_EDIT");
inline const unsigned int MID_INLINEBITSDLG_DESTROY = Zfw::Msg::requestWindowMessage("MID_INLINEBITSDLG_DESTROY");

} // namespace KavrelCtrls
