// An FTDI USB-serial adapter through the D2XX library, opened by its serial number.
#pragma once

#include "SerialPortBase.h"
#include "ftd2xx.h"

namespace CKavrel {

class FTDISerialPort : public SerialPortBase {
public:
    FTDISerialPort(std::wstring portName, std::wstring serialNumber, const kvp::Loggers& loggers);
    ~FTDISerialPort() override;

    const std::wstring& serialNumber() const { return m_serialNumber; }

    void write(const unsigned char* data, size_t count) override;
    void applySettings(const SerialSettings& settings) override;

protected:
    void readerLoop() override;
    void readSettings() override;
    int transmissionTime(size_t n) override;
    void openDevice() override;
    void closeDevice() override;
    void releaseHandles() override;

private:
    FT_HANDLE device() const { return static_cast<FT_HANDLE>(m_device); }
    [[noreturn]] void fail(const std::string& what) const;
    DCB currentState() const;
    void writeState(const SerialSettings& settings);
    void closeAdapter();

    const std::wstring m_serialNumber;
    OVERLAPPED m_read{};
    OVERLAPPED m_write{};
    WinHandle m_readEvent;
    WinHandle m_writeEvent;
    DCB m_savedState{};
    COMMTIMEOUTS m_savedTimeouts{};
};

} // namespace CKavrel
