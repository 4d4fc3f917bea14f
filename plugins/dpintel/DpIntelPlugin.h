// The DisplayPort AUX plug-in for Intel graphics: every attached DisplayPort display that the
// Intel graphics COM object reports is a device; every transfer is a request to the object, at
// most 16 data bytes each.
#pragma once

#include "kvp/AuxPlugin.h"

#include <igfxext.h>

#include <memory>

namespace CKavrel {

class DpIntelPlugin : public kvp::AuxPlugin {
public:
    DpIntelPlugin();

    int initialize(int* interfaceNumber, wchar_t* name, int nameCapacity) override;
    int finalize() override;

protected:
    const kvp::ErrorTexts& errorTexts() const override;
    int enumerate(std::vector<kvp::AuxDevice>& devices) override;
    int memoryPiece(const kvp::AuxTarget& target, bool write, unsigned address, unsigned char* data,
                    int count) override;
    int i2cPiece(const kvp::AuxConnection& connection, bool write, unsigned char* data, int count,
                 bool last) override;

private:
    struct Release {
        void operator()(IUnknown* object) const { object->Release(); }
    };

    // The displays of one display device, the running display index and type carried on.
    void addDisplays(const wchar_t* deviceName, long& index, long& displayType, std::vector<kvp::AuxDevice>& devices);
    // One request with its retries of deferred replies; a read's data copied on success.
    int transact(const kvp::AuxTarget& target, uint32_t operation, uint32_t address, unsigned char* data, int count);
    void logRequest(const igfx::AuxRequest& request, bool write, bool succeeded) const;

    std::unique_ptr<ICUIExternal, Release> m_object;
};

} // namespace CKavrel
