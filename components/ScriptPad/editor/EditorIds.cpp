/*
 * Requests the ids by name during static initialization, so they are run-time values and cannot
 * serve as case labels.
 */
#include "EditorIds.h"

#include "Zfw/Msg.h"

namespace EditPanes {

const unsigned int MID_FIND_NEXT = Zfw::Msg::requestWindowMessage("MID_FIND_NEXT");
const unsigned int MID_FIND_PREV = Zfw::Msg::requestWindowMessage("MID_FIND_PREV");
const unsigned int MID_FIND_NEED_PAGE = Zfw::Msg::requestWindowMessage("MID_FIND_NEED_PAGE");

} // namespace EditPanes
