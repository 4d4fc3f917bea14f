// The USB-to-I2C bridge for one speed query, over the EZ-USB driver seam: the constructor
// claims the device and a pipe, the destructor gives them back. Failures throw
// UsbBridgeFailure, whose text (possibly empty) ends in two blanks.
#pragma once

#include <EzUsbDriver.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class UsbBridgeFailure : public std::runtime_error
{
public:
    explicit UsbBridgeFailure(const std::string& text) : std::runtime_error(text) {}
};

class I2cBridge
{
public:
    explicit I2cBridge(std::unique_ptr<CKavrel::EzUsbDriver> driver);
    ~I2cBridge() { Close(); }
    I2cBridge(const I2cBridge&) = delete;
    I2cBridge& operator=(const I2cBridge&) = delete;

    void Write(const std::vector<uint8_t>& bytes);
    // Up to 64 bytes into buffer; the count, or -1 when the request fails.
    int Read(uint8_t (&buffer)[64]);

private:
    void ReadPipeCount();
    void ClaimPipe();
    void Close();

    std::unique_ptr<CKavrel::EzUsbDriver> m_driver;
    bool m_pipeHeld = false;
    int32_t m_writePipe = -1;
    uint32_t m_pairCount = 0;
};

// The bridge's speed reply: byte 1 the current entry, byte 2 the count, then little-endian
// kHz pairs; only the entries the reply holds count.
struct SpeedReply
{
    std::vector<unsigned> hz;
    int current = -1;
};
SpeedReply ParseSpeedReply(const uint8_t* reply, int count);
