// Another process on the shared device table, for the tests: one command per line on standard
// input, one result line on standard output.
//   sim <command>     the command on this process's simulated board; prints its reply
//   init | rescan | count
//   open|close|status|write|read <id>   (write sends a speed query on pipe 0x02, read takes
//                                        one packet from pipe 0x81)
#include "usblink/UsbLink.h"
#include "usbsim.h"

#include <iostream>
#include <sstream>
#include <string>

namespace {

int call(const std::string& function, int id)
{
    unsigned char buffer[64] = {0x00, 0x01, 0x01};
    if (function == "init")
        return VRXUsb_InitDriver();
    if (function == "rescan")
        return VRXUsb_RescanBus();
    if (function == "count")
        return VRXUsb_GetDeviceCount();
    if (function == "open")
        return VRXUsb_OpenDevice(id);
    if (function == "close")
        return VRXUsb_CloseDevice(id);
    if (function == "status")
        return VRXUsb_GetDeviceStatus(id);
    if (function == "write")
        return VRXUsb_Write(id, 0x02, buffer, 3);
    if (function == "read")
        return VRXUsb_Read(id, 0x81, buffer, 64);
    return -100;
}

} // namespace

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("sim ", 0) == 0) {
            char reply[4096];
            UsbSim_Control(line.substr(4).c_str(), reply, sizeof reply);
            std::cout << reply << std::endl;
            continue;
        }
        std::istringstream words(line);
        std::string function;
        int id = 0;
        words >> function >> id;
        std::cout << call(function, id) << std::endl;
    }
    return 0;
}
