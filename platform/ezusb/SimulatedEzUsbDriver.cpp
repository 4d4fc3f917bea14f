// The driver side of the tests: the simulated board's EZ-USB device (UsbSim).
#include "EzUsbDriver.h"

#include "usbsim.h"

namespace CKavrel {

namespace {

class SimulatedEzUsbDriver : public EzUsbDriver {
public:
    ~SimulatedEzUsbDriver() override { close(); }

    // Zero is the handle's closed state, so a failed open leaves isOpen false. Close before
    // opening again, because the assignment replaces the handle without closing it.
    bool open() override
    {
        m_handle = UsbSim_EzUsbOpen();
        return m_handle != 0;
    }
    // Zeroing the handle makes a second close harmless, such as the destructor's after an explicit
    // one.
    void close() override
    {
        if (m_handle != 0)
            UsbSim_EzUsbClose(m_handle);
        m_handle = 0;
    }
    bool isOpen() const override { return m_handle != 0; }
    bool request(DWORD code, const void* input, DWORD inputSize, void* output, DWORD outputSize,
                 DWORD* returned) override
    {
        return UsbSim_EzUsbRequest(m_handle, code, input, inputSize, output, outputSize, returned) != FALSE;
    }

private:
    intptr_t m_handle = 0;
};

} // namespace

std::unique_ptr<EzUsbDriver> makeEzUsbDriver()
{
    return std::make_unique<SimulatedEzUsbDriver>();
}

} // namespace CKavrel
