// The DisplayPort AUX plug-in for AMD graphics: every mapped DisplayPort or embedded
// DisplayPort output that the AMD display library reports is a device; DPCD memory goes over
// its native AUX channel access, DDC and I2C over its DDC block access.
#pragma once

#include "AdlLibrary.h"
#include "kvp/AuxPlugin.h"

#include <memory>

namespace CKavrel {

class DpAmdPlugin : public kvp::AuxPlugin {
public:
    DpAmdPlugin();

    int initialize(int* interfaceNumber, wchar_t* name, int nameCapacity) override;
    int finalize() override;

protected:
    const kvp::ErrorTexts& errorTexts() const override;
    int enumerate(std::vector<kvp::AuxDevice>& devices) override;
    void enumerated() override;
    int memoryPiece(const kvp::AuxTarget& target, bool write, unsigned address, unsigned char* data,
                    int count) override;
    int i2cPiece(const kvp::AuxConnection& connection, bool write, unsigned char* data, int count,
                 bool last) override;
    int i2cPieceSize() const override { return DdcPiece; }

private:
    static constexpr int DdcPiece = 131;

    // The devices of one active adapter's mapped DisplayPort displays, without repeats.
    void addDisplays(int adapter, const unsigned char* adapterRecord, std::vector<kvp::AuxDevice>& devices);
    int blockWrite(const kvp::AuxConnection& connection, const unsigned char* data, int count);
    int blockRead(const kvp::AuxConnection& connection, unsigned char* data, int count);

    std::unique_ptr<AdlLibrary> m_adl;
    std::vector<int> m_secondNumbers;   // parallel to the devices being listed
};

} // namespace CKavrel
