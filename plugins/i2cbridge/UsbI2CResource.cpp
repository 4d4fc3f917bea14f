/*
 * Carries the bridge's commands and replies over a pair of EZ-USB driver pipes. open() works up
 * from the driver to the pipes to the speed table, and close() takes all of it down. Commands
 * leave through the write pipe and replies arrive through the read pipe, both by way of
 * pipeRequest.
 */
#include "UsbI2CResource.h"

#include "usbbridge/EUSB.h"

namespace CKavrel {

namespace {

// The driver wants a moment around taking the pipes down.
constexpr DWORD closeSettleMs = 50;

} // namespace

UsbI2CResource::~UsbI2CResource()
{
    // The driver handle and the pipe go with the object, even when the plug-in drops it open.
    if (m_open || m_driver->isOpen())
        close();
}

bool UsbI2CResource::isOpen()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_open;
}

void UsbI2CResource::open()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_open)
        throw EUSB(UsbOpenFailed);
    if (!m_driver->isOpen() && !m_driver->open())
        throw EUSB(UsbOpenFailed);
    // The read pipe is set last in takePipes, so a value of 0 or more means the whole pair is in
    // place.
    if (m_readPipe < 0)
        takePipes();
    try {
        m_speeds.query(*this);
        m_speeds.selectIndex(*this, 0);
        // Set only after the speed steps; their transfers run before this, which is why
        // pipeRequest asks the driver, not m_open.
        m_open = true;
    } catch (...) {
        close();
        throw;
    }
}

void UsbI2CResource::takePipes()
{
    // Zeroed, so count bytes the driver leaves unfilled read as 0.
    uint8_t information[EzUsbRequest::pipeInformationSize] = {};
    DWORD returned = 0;
    if (!m_driver->request(EzUsbRequest::pipeInformation, nullptr, 0, information, sizeof information, &returned))
        throw EUSB(PipeInfoFailed);
    // The count is little-endian: 04 00 00 00 gives 4. The cast keeps a top byte of 0x80 or more
    // from being shifted into the sign bit of an int.
    const uint32_t pipes = information[EzUsbRequest::pipeCountOffset] | information[EzUsbRequest::pipeCountOffset + 1] << 8 |
                           information[EzUsbRequest::pipeCountOffset + 2] << 16 |
                           static_cast<uint32_t>(information[EzUsbRequest::pipeCountOffset + 3]) << 24;
    // A write pipe kept from an attempt that failed on the pipe count is used again instead of
    // taking another.
    if (m_writePipe < 0) {
        int32_t pipe = -1;
        if (!m_driver->request(EzUsbRequest::getFreePipe, nullptr, 0, &pipe, sizeof pipe, &returned) ||
            returned < sizeof pipe) {
            m_writePipe = m_readPipe = -1;
            throw EUSB(NoFreePipe);
        }
        m_writePipe = pipe;
    }
    if (pipes == 0 || pipes % 2 != 0)
        throw EUSB(InvalidPipeInfo);
    // The read pipe lies half the pipe count above the write pipe: with 4 pipes, write pipe 0
    // pairs with read pipe 2. The 64-bit sum cannot overflow before the range check.
    const int64_t readPipe = static_cast<int64_t>(m_writePipe) + pipes / 2;
    if (m_writePipe >= readPipe || readPipe > INT32_MAX)
        throw EUSB(InvalidPipeInfo);
    m_readPipe = static_cast<int32_t>(readPipe);
}

void UsbI2CResource::close()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    Sleep(closeSettleMs);
    // The pipe has to be released while the driver is still open; the result is ignored so that
    // closing always runs to its end.
    if (m_writePipe >= 0) {
        DWORD returned = 0;
        m_driver->request(EzUsbRequest::releasePipe, &m_writePipe, sizeof m_writePipe, nullptr, 0, &returned);
    }
    m_writePipe = m_readPipe = -1;
    m_driver->close();
    Sleep(closeSettleMs);
    m_open = false;
}

void UsbI2CResource::selectSpeed(int32_t frequency)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_speeds.select(*this, frequency);
}

bool UsbI2CResource::pipeRequest(DWORD code, int32_t pipe, void* output, DWORD outputSize,
                                 DWORD* returned)
{
    return m_driver->isOpen() &&
           m_driver->request(code, &pipe, sizeof pipe, output, outputSize, returned);
}

void UsbI2CResource::sendCommand(const UsbCommandBuffer& buffer)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    DWORD moved = 0;
    // The driver takes the command as the transfer buffer of the request.
    if (!pipeRequest(EzUsbRequest::bulkWrite, m_writePipe, const_cast<uint8_t*>(buffer.data()),
                     static_cast<DWORD>(buffer.size()), &moved) ||
        moved != buffer.size())
        throw EUSB(UsbWriteFailed);
}

int UsbI2CResource::readPacket(uint8_t* packet)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    DWORD received = 0;
    // A failed read and an empty one both give 0. The caller's buffer must hold packetSize bytes.
    if (!pipeRequest(EzUsbRequest::bulkRead, m_readPipe, packet, packetSize, &received))
        return 0;
    return static_cast<int>(received);
}

void UsbI2CResource::readStatus()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    readStatusPacket(*this);
}

} // namespace CKavrel
