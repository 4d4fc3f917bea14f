/*
 * Requests both command ids by name during static initialization, so they are run-time values and
 * not compile-time constants.
 */
#include "RegisterSheetIds.h"

#include "Zfw/Msg.h"

namespace RegisterDocument {

const unsigned int MID_REGISTER_IMPORT_DOCUMENT = Zfw::Msg::requestWindowMessage("MID_REGISTER_IMPORT_DOCUMENT");
const unsigned int MID_REGISTER_EXPORT_DOCUMENT = Zfw::Msg::requestWindowMessage("MID_REGISTER_EXPORT_DOCUMENT");

} // namespace RegisterDocument
