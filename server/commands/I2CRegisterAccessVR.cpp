/*
 * Binds a register command to its component's "I2CIn" feature and holds the layout of register
 * addresses and values for derived commands. Connect finds and stores the feature, after which
 * JoinTransaction can pass a caller's transaction on to it; Disconnect ends that. The layout
 * travels separately, between four property texts and four fields, and needs no connection.
 */
#include "I2CRegisterAccess.h"

#include "ChainLinks.h"
#include "CommandErrors.h"
#include "ComOperation.h"
#include "NumberText.h"

#include <kcl/Conversions.h>
#include <ztk/single_lock.h>

#include <string_view>

namespace CKavrel {
namespace {

const GUID& kFeatureSource = IID_IKV_ElectronicComponentFeature;

// Only the exact lower-case word counts: "True" and "1" both give false.
bool flagOf(const _bstr_t& text)
{
    return std::wstring_view(chain::textOf(text)) == L"true";
}

} // namespace

STDMETHODIMP I2CRegisterAccessVR::Connect()
{
    return comOperation(kFeatureSource, [&] {
        if (connected())
            return;
        const IKV_ElectronicComponentPtr owner = component();
        if (!owner)
            _com_issue_error(E_POINTER);
        const IKV_ElectronicComponentFeaturePtr found =
            chain::findFeature(owner, {L"Name", L"I2CIn", L"FeatureType", L"I2C", L"Connected", L"true"});
        // A missing feature and a feature that yields no I2C interface both end as a null pointer
        // here, and so give the same error.
        const IKV_I2CPtr i2c = found ? chain::innerInterface<IKV_I2CPtr>(found) : nullptr;
        if (!i2c)
            throw ERegVR(errors::regVRNotConnected);
        // The interface is stored only after the check, so a failed look-up leaves the member as
        // it was.
        m_i2c.set(i2c);
        setConnected(true);
    });
}

STDMETHODIMP I2CRegisterAccessVR::Disconnect()
{
    return comOperation(kFeatureSource, [&] {
        if (!connected())
            return;
        m_i2c.clear();
        setConnected(false);
    });
}

STDMETHODIMP I2CRegisterAccessVR::LoadFromProperties()
{
    return comOperation(kFeatureSource, [&] {
        // The lock is held over all four assignments, so two loads of the same command cannot mix
        // their fields.
        ztk::single_lock lock(featureLock(), true);
        m_addressBytes = parseUnsigned(chain::textOf(chain::propertyText(this, L"AddrByteNum")));
        m_dataBytes = parseUnsigned(chain::textOf(chain::propertyText(this, L"DataByteNum")));
        m_addressLittleEndian = flagOf(chain::propertyText(this, L"AddressLittleEndian"));
        m_dataLittleEndian = flagOf(chain::propertyText(this, L"DataLittleEndian"));
    });
}

STDMETHODIMP I2CRegisterAccessVR::SaveToProperties()
{
    return comOperation(kFeatureSource, [&] {
        // These are the words flagOf compares with, so a saved flag loads back unchanged.
        const auto flag = [](bool on) { return on ? L"true" : L"false"; };
        chain::setPropertyText(this, L"AddrByteNum", kcl::format(L"0x%x", m_addressBytes).c_str());
        chain::setPropertyText(this, L"DataByteNum", kcl::format(L"0x%x", m_dataBytes).c_str());
        chain::setPropertyText(this, L"AddressLittleEndian", flag(m_addressLittleEndian));
        chain::setPropertyText(this, L"DataLittleEndian", flag(m_dataLittleEndian));
    });
}

STDMETHODIMP I2CRegisterAccessVR::JoinTransaction(IKV_Transaction* transaction)
{
    // Errors are reported under the resource interface, to which this method belongs; the other
    // methods here report under the feature interface.
    return comOperation(IID_IKV_Resource, [&] {
        const IKV_I2CPtr i2c = i2cFeature();
        if (!i2c)
            throw ERegVR(errors::regVRNotConnected);
        chain::joinInner(i2c, transaction);
    });
}

} // namespace CKavrel
