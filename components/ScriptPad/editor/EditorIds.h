// The find command ids both editors request by name while their module loads.
#pragma once

namespace EditPanes {

extern const unsigned int MID_FIND_NEXT;
extern const unsigned int MID_FIND_PREV;
// Requested and not used.
extern const unsigned int MID_FIND_NEED_PAGE;

} // namespace EditPanes
