/*
 * Drives one UsbLink device from open to close. Opening fetches the pipe pair that later writes
 * and packet reads use, then passes this object to the speed table to query and set the speed. The
 * destructor closes whatever is still open.
 */
#include "UsbDevice.h"

#include "usbbridge/EUSB.h"
#include "usblink/UsbLink.h"

namespace CKavrel {

UsbDevice::~UsbDevice()
{
    close();
}

bool UsbDevice::open()
{
    // An already open device keeps its pipes and skips to the speed query.
    if (!m_open && VRXUsb_OpenDevice(m_id) == m_id) {
        m_open = true;
        VRXUsb_GetReadPipes(m_id, &m_readPipe, 1);
        VRXUsb_GetWritePipes(m_id, &m_writePipe, 1);
    }
    if (m_open) {
        try {
            m_speeds.query(*this);
            m_speeds.selectIndex(*this, 0);
        } catch (...) {
            close();
            throw;
        }
    }
    return m_open;
}

void UsbDevice::close()
{
    if (!m_open)
        return;
    VRXUsb_CloseDevice(m_id);
    m_open = false;
}

int UsbDevice::write(const UsbCommandBuffer& buffer)
{
    return VRXUsb_Write(m_id, m_writePipe, buffer.data(), static_cast<int>(buffer.size()));
}

void UsbDevice::sendCommand(const UsbCommandBuffer& buffer)
{
    // A partial write counts as failure: 10 of 11 bytes accepted throws.
    if (write(buffer) != static_cast<int>(buffer.size()))
        throw EUSB(WriteCountMismatch);
}

void UsbDevice::sendSetting(const UsbCommandBuffer& buffer)
{
    // A setting that did not go out shows in its reply.
    write(buffer);
}

int UsbDevice::readPacket(uint8_t* packet)
{
    return VRXUsb_Read(m_id, m_readPipe, packet, static_cast<int>(packetSize));
}

void UsbDevice::readStatus()
{
    readReply(*this, 0, nullptr);
}

} // namespace CKavrel
