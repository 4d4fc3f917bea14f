// An FTDI USB-serial adapter through the D2XX library, opened by its serial number.
#pragma once

#include "OverlappedOperation.h"
#include "SerialPortBase.h"
#include "ftd2xx.h"

namespace CKavrel {

// Supplies the device calls behind SerialPortBase. The saved state and timeouts are filled in
// openDevice and are meaningful only until closeDevice has put them back.
class FTDISerialPort : public SerialPortBase {
public:
    FTDISerialPort(std::wstring portName, std::wstring serialNumber, const kvp::Loggers& loggers);
    ~FTDISerialPort() override;

    const std::wstring& serialNumber() const { return m_serialNumber; }

    void write(const unsigned char* data, size_t count) override;

protected:
    void readerLoop() override;
    DCB currentState() const override;
    void writeState(const DCB& state) override;
    void openDevice() override;
    void closeDevice() override;
    void releaseHandles() override;

private:
    FT_HANDLE device() const { return static_cast<FT_HANDLE>(m_device); }
    // Throws with the last error D2XX holds for this handle, so call it directly after the failed
    // call.
    [[noreturn]] void fail(const std::string& what) const;
    void closeAdapter();

    const std::wstring m_serialNumber;
    // Belongs to readerLoop alone; write uses m_write.
    OverlappedOperation m_read;
    OverlappedOperation m_write;
    DCB m_savedState{};
    COMMTIMEOUTS m_savedTimeouts{};
};

} // namespace CKavrel
