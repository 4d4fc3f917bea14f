/*
 * Moves bytes to and from a USB I2C bridge through its driver. Construction opens the driver,
 * reads the number of pipes and claims a free one, or throws, so a finished object starts with an
 * open driver and a held pipe. Pipes come in pairs: the read pipe lies m_pairCount above the write
 * pipe. Parsing the speed reply is separate and needs no device.
 */
#include "UsbBridge.h"

namespace {

constexpr DWORD kPipeCountEnd = CKavrel::EzUsbRequest::pipeCountOffset + 4;

} // namespace

I2cBridge::I2cBridge(std::unique_ptr<CKavrel::EzUsbDriver> driver) : m_driver(std::move(driver))
{
    if (!m_driver || !m_driver->open())
        throw UsbBridgeFailure("Could not connect to USB device.  ");
    try
    {
        // The count has to be known before the claimed pipe can be checked against it.
        ReadPipeCount();
        ClaimPipe();
        // The cast turns a negative pipe into a huge number, so one comparison rejects both ends.
        if (static_cast<uint32_t>(m_writePipe) >= m_pairCount)
            throw UsbBridgeFailure("Invalid pipe number.  ");
    }
    catch (...)
    {
        // A constructor that throws gets no destructor call, so the pipe and driver are given up
        // here.
        Close();
        throw;
    }
}

void I2cBridge::ReadPipeCount()
{
    uint8_t information[CKavrel::EzUsbRequest::pipeInformationSize] = {};
    DWORD returned = 0;
    if (!m_driver->request(CKavrel::EzUsbRequest::pipeInformation, nullptr, 0, information, sizeof information,
                           &returned) ||
        returned < kPipeCountEnd)
        throw UsbBridgeFailure("");
    const uint8_t* count = information + CKavrel::EzUsbRequest::pipeCountOffset;
    // Lowest byte first: 8, 0, 0, 0 means 8 pipes, thus 4 pairs. The last byte is widened first
    // because shifting it as a signed int could overflow.
    const uint32_t pipes = count[0] | count[1] << 8 | count[2] << 16 | static_cast<uint32_t>(count[3]) << 24;
    if (pipes % 2 != 0)
    {
        m_pairCount = 0;
        throw UsbBridgeFailure("Could not retrieve pipe information from the USB device.  ");
    }
    m_pairCount = pipes / 2;
}

void I2cBridge::ClaimPipe()
{
    int32_t pipe = -1;
    DWORD returned = 0;
    if (!m_driver->request(CKavrel::EzUsbRequest::getFreePipe, nullptr, 0, &pipe, sizeof pipe, &returned) ||
        returned < sizeof pipe)
    {
        m_writePipe = -1;
        m_pairCount = 0;
        throw UsbBridgeFailure("Could not connect to a free pipe on the USB device.  ");
    }
    m_writePipe = pipe;
    // Set only after a successful claim, so Close never releases a pipe that wasn't obtained.
    m_pipeHeld = true;
}

void I2cBridge::Write(const std::vector<uint8_t>& bytes)
{
    DWORD taken = 0;
    int32_t pipe = m_writePipe;
    if (!m_driver->request(CKavrel::EzUsbRequest::bulkWrite, &pipe, sizeof pipe, const_cast<uint8_t*>(bytes.data()),
                           static_cast<DWORD>(bytes.size()), &taken))
        throw UsbBridgeFailure("Could not write to USB device.  ");
    // A partial transfer counts as a failure; the rest isn't sent again.
    if (taken < bytes.size())
        throw UsbBridgeFailure("Error writing to USB device.  ");
}

// Returns -1 on failure, otherwise 0 to 64 bytes. With 4 pairs, write pipe 1 is read through pipe
// 5.
int I2cBridge::Read(uint8_t (&buffer)[64])
{
    DWORD received = 0;
    int32_t pipe = static_cast<int32_t>(static_cast<uint32_t>(m_writePipe) + m_pairCount);
    if (!m_driver->request(CKavrel::EzUsbRequest::bulkRead, &pipe, sizeof pipe, buffer, sizeof buffer, &received))
        return -1;
    return received > sizeof buffer ? static_cast<int>(sizeof buffer) : static_cast<int>(received);
}

void I2cBridge::Close()
{
    // The release needs the driver still open, so it precedes the close. Clearing the flag makes a
    // second call harmless.
    if (m_pipeHeld)
    {
        DWORD returned = 0;
        int32_t pipe = m_writePipe;
        m_driver->request(CKavrel::EzUsbRequest::releasePipe, &pipe, sizeof pipe, nullptr, 0, &returned);
        m_pipeHeld = false;
        m_writePipe = -1;
    }
    if (m_driver && m_driver->isOpen())
        m_driver->close();
}

// Byte 1 is the index of the current speed, byte 2 the number of entries, and from byte 3 on come
// 16-bit values in kHz, low byte first. Two entries 100, 0, 144, 1 give 100000 and 400000 Hz.
SpeedReply ParseSpeedReply(const uint8_t* reply, int count)
{
    SpeedReply speeds;
    if (count < 3)
        return speeds;
    // The second test asks for the entry's high byte, so a reply cut to 6 bytes that promises two
    // entries yields one.
    for (int entry = 0; entry < reply[2] && 4 + 2 * entry < count; ++entry)
        speeds.hz.push_back((reply[3 + 2 * entry] | reply[4 + 2 * entry] << 8) * 1000u);
    // An index beyond the entries actually read leaves current at its initial value.
    if (reply[1] < speeds.hz.size())
        speeds.current = reply[1];
    return speeds;
}
