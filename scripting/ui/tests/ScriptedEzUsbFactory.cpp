// The driver side of the CKavrelUISim twin: every bridge query answers from the script in the
// process environment variable KV_EZUSB_SCRIPT (the fields of parseEzUsbScript).
#include "ScriptedEzUsbDriver.h"

namespace CKavrel {

std::unique_ptr<EzUsbDriver> makeEzUsbDriver()
{
    static uitest::EzUsbRecord record;
    char script[1024] = "";
    GetEnvironmentVariableA("KV_EZUSB_SCRIPT", script, sizeof script);
    return std::make_unique<uitest::ScriptedEzUsbDriver>(uitest::parseEzUsbScript(script), &record);
}

} // namespace CKavrel
