/*
 * Binds a command to its component's connected I2C feature and keeps three property texts and
 * their numeric fields in step. The constructor publishes the defaults, LoadFromProperties parses
 * the texts into the fields, and SaveToProperties writes the fields back. Connect stores the
 * feature's interface, from which getInnerResource asks for the resource at each call; Disconnect
 * drops it.
 */
#include "HwI2CAccessImp.h"

#include "ChainLinks.h"
#include "CommandErrors.h"
#include "ComOperation.h"

#include <kcl/Conversions.h>
#include <kcl/PropertyHelper.h>

namespace CKavrel {
namespace {

const GUID& kFeatureSource = IID_IKV_ElectronicComponentFeature;

} // namespace

HwI2CAccessImp::HwI2CAccessImp()
{
    // The texts are formatted from the member initialisers, so a default changed in the header
    // changes the declared property too.
    withProperties([&](kcl::PropertyHelper& bag) {
        bag.setProperty(L"I2CAddress", kcl::format(L"%d", m_i2cAddress).c_str());
        bag.setProperty(L"Frequency", kcl::format(L"0x%x", m_frequency).c_str());
        bag.setProperty(L"AddressOffset", kcl::format(L"0x%x", m_addressOffset).c_str());
    });
}

HwI2CAccessImp::~HwI2CAccessImp() = default;

STDMETHODIMP HwI2CAccessImp::Connect()
{
    return comOperation(kFeatureSource, [&] {
        // A repeated Connect does nothing and keeps the interface found by the first.
        if (connected())
            return;
        const IKV_ElectronicComponentPtr owner = component();
        if (!owner)
            _com_issue_error(E_POINTER);
        const IKV_ElectronicComponentFeaturePtr found = chain::findFeature(owner, {L"Connected", L"true", L"FeatureType", L"I2C"});
        if (!found)
            throw EHwI2CAccess(errors::hwI2CNoFeature);
        const IKV_I2CPtr i2c = chain::innerInterface<IKV_I2CPtr>(found);
        m_i2c.set(i2c);
        if (!i2c || !chain::isConnected(found))
            throw EHwI2CAccess(errors::hwI2CNotConnected);
        setConnected(true);
    });
}

STDMETHODIMP HwI2CAccessImp::Disconnect()
{
    return comOperation(kFeatureSource, [&] {
        if (!connected())
            return;
        m_i2c.clear();
        setConnected(false);
    });
}

STDMETHODIMP HwI2CAccessImp::LoadFromProperties()
{
    return comOperation(kFeatureSource, [&] {
        const unsigned long address = chain::addressValue(chain::textOf(chain::propertyText(this, L"I2CAddress")));
        // The field holds one byte: 0xFF still fits, while 0x100 is refused here because the cast
        // below would cut it to 0.
        if (address > 0xFF)
            throw EHwI2CAccess(errors::hwI2CInvalidAddress);
        m_i2cAddress = static_cast<unsigned char>(address);
        long offset = 0;
        if (!kcl::parseInteger(chain::textOf(chain::propertyText(this, L"AddressOffset")), offset))
            throw EHwI2CAccess(errors::hwI2CInvalidOffset);
        m_addressOffset = static_cast<unsigned long>(offset);
        // The property is read outside the try block, so a failure to read it keeps its own error;
        // only a failed conversion becomes the invalid speed error.
        const _bstr_t frequency = chain::propertyText(this, L"Frequency");
        try {
            m_frequency = kcl::toUnsigned32(chain::textOf(frequency));
        } catch (...) {
            throw EHwI2CAccess(errors::hwI2CInvalidSpeed);
        }
    });
}

STDMETHODIMP HwI2CAccessImp::SaveToProperties()
{
    return comOperation(kFeatureSource, [&] {
        // The address is saved in hexadecimal although the constructor declares it in decimal: 80
        // is written as 0x50.
        chain::setPropertyText(this, L"I2CAddress", kcl::format(L"0x%x", m_i2cAddress).c_str());
        chain::setPropertyText(this, L"Frequency", kcl::format(L"0x%x", m_frequency).c_str());
        chain::setPropertyText(this, L"AddressOffset", kcl::format(L"0x%x", m_addressOffset).c_str());
    });
}

ATL::CComPtr<IKV_Resource> HwI2CAccessImp::getInnerResource()
{
    // The local pointer holds its own reference, so the interface stays alive during the query
    // even if Disconnect clears the member meanwhile.
    const IKV_I2CPtr i2c = i2cFeature();
    if (!i2c)
        return nullptr;
    const IKV_ResourcePtr resource = chain::innerInterface<IKV_ResourcePtr>(i2c);
    return ATL::CComPtr<IKV_Resource>(resource.GetInterfacePtr());
}

} // namespace CKavrel
