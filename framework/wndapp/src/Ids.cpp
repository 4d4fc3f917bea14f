/*
 * Gives the library's message and command numbers their values during static initialisation. The
 * wake-up message is registered with Windows by name, so its number is known only at run time.
 */
#include "Zfw/Mfc/App/Ids.h"

#include <windows.h>

#include "Zfw/Msg.h"

namespace Zfw {
namespace Mfc {
namespace App {

namespace {
constexpr unsigned int kMfcFilePrintSetup = 57606;
} // namespace

const unsigned int Ids::MID_ZMESSAGE_RECEIVED = RegisterWindowMessageA("MID_ZMESSAGE_RECEIVED");
const unsigned int Ids::MID_APP_PROP = Msg::requestWindowMessage("MID_APP_PROP");
const unsigned int Ids::MID_FILE_PRINT_SETUP = Msg::reserveWindowsMessage("MID_FILE_PRINT_SETUP", kMfcFilePrintSetup);

} // namespace App
} // namespace Mfc
} // namespace Zfw
