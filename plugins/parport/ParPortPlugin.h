// The parallel-port I2C plug-in: up to four ports at the standard base addresses, each with
// the "ddc" and "i2c" protocols and a device property list describing the cable.
#pragma once

#include "kvp/TablePlugin.h"

namespace CKavrel {

class ParPortPlugin : public kvp::TablePlugin {
public:
    ParPortPlugin();

    int getProtocolPropertyCount(int device, int protocol, int* count) override;

    int i2cWrite(int connection, const unsigned char* data, int length) override;
    int i2cRead(int connection, unsigned char* data, int length) override;
    int i2cWriteThenRead(int connection, const unsigned char* writeData, int writeLength,
                         unsigned char* readData, int readLength) override;
    int ddcSend(int connection, const unsigned char* message, int length) override;
    int ddcReceive(int connection, unsigned char* reply, int length, int* received) override;
    int streamWrite(int, const unsigned char*, int, int) override { return kvp::NotImplemented; }
    int streamRead(int, unsigned char*, int, int*, int) override { return kvp::NotImplemented; }

protected:
    const kvp::ErrorTexts& errorTexts() const override;
    int buildDevices() override;
};

} // namespace CKavrel
