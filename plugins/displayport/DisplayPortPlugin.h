// The DisplayPort AUX plug-in for NVIDIA graphics: every display NVAPI reports on a
// DisplayPort output is a device, and every protocol travels over its AUX channel, DPCD
// transactions for memory and I2C-over-AUX for DDC and I2C.
#pragma once

#include "NvapiLibrary.h"
#include "kvp/AuxPlugin.h"

#include <memory>

namespace CKavrel {

class DisplayPortPlugin : public kvp::AuxPlugin {
public:
    DisplayPortPlugin();

    int initialize(int* interfaceNumber, wchar_t* name, int nameCapacity) override;
    int finalize() override;
    int getErrorText(int status, wchar_t* text, int capacity) override;

protected:
    const kvp::ErrorTexts& errorTexts() const override;
    int enumerate(std::vector<kvp::AuxDevice>& devices) override;
    int memoryPiece(const kvp::AuxTarget& target, bool write, unsigned address, unsigned char* data,
                    int count) override;
    int i2cPiece(const kvp::AuxConnection& connection, bool write, unsigned char* data, int count,
                 bool last) override;

private:
    // One AUX transaction with its retries of deferred replies; a read's data copied on success.
    int transact(const kvp::AuxTarget& target, uint32_t operation, uint32_t address, unsigned char* data,
                 int count);
    void logTransaction(const nvapi::AuxTransaction& transaction, bool succeeded) const;

    std::unique_ptr<NvapiLibrary> m_nvapi;
};

} // namespace CKavrel
