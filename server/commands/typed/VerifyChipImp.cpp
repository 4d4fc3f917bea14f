/*
 * Compares the name of an expected chip with the identification text read from the board. Connect
 * has to come first: it looks up the component's connected device id feature and keeps it in
 * m_deviceId, which JoinTransaction and Verify then use until Disconnect clears it. Verify leaves
 * its explanation of a mismatch in m_lastMessage, from where get_LastMessage hands it out.
 */
#include "VerifyChipImp.h"

namespace CKavrel {
namespace {

const GUID& kFeatureSource = IID_IKV_ElectronicComponentFeature;

inline constexpr EVerifyChiP::Text verifyNotConnected{errors::code(0x800455F5), L"The feature is not connected"};

// The wrapper takes over the BSTR that GetProperty returned, without another copy, and frees it
// later; a null name becomes an empty text.
_bstr_t nameOf(IKV_DatabaseObject* chip)
{
    BSTR name = nullptr;
    chain::check(chip->GetProperty(_bstr_t(L"Name"), &name), chip, IID_IKV_DatabaseObject);
    return name ? _bstr_t(name, false) : _bstr_t(L"");
}

} // namespace

STDMETHODIMP VerifyChipImp::Connect()
{
    return comOperation(kFeatureSource, [&] {
        if (connected())
            return;
        const IKV_ElectronicComponentPtr owner = component();
        if (!owner)
            _com_issue_error(E_POINTER);
        const IKV_ElectronicComponentFeaturePtr found =
            chain::findFeature(owner, {L"Connected", L"true", L"FeatureType", L"DeviceId"});
        // A missing feature and a feature without the device id interface end the same way, as not
        // connected, and nothing is kept.
        const IKV_DeviceIDPtr deviceId = found ? chain::innerInterface<IKV_DeviceIDPtr>(found) : nullptr;
        if (!deviceId)
            throw EVerifyChiP(verifyNotConnected);
        m_deviceId.set(deviceId);
        setConnected(true);
    });
}

STDMETHODIMP VerifyChipImp::Disconnect()
{
    return comOperation(kFeatureSource, [&] {
        if (!connected())
            return;
        m_deviceId.clear();
        setConnected(false);
    });
}

STDMETHODIMP VerifyChipImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(IID_IKV_Resource, [&] {
        if (!transaction)
            throw kcl::Exception::invalidParameter();
        const IKV_DeviceIDPtr deviceId = m_deviceId.get();
        if (!deviceId)
            _com_issue_error(E_POINTER);
        chain::joinInner(deviceId, transaction);
    });
}

STDMETHODIMP VerifyChipImp::Verify(IKV_Transaction* transaction, IKV_DatabaseObject* expected, VARIANT_BOOL* match)
{
    return comOperation(IID_IKV_VerifyChip, [&] {
        // Emptied before the arguments are checked, so neither a match nor a failed call leaves
        // the message of an earlier mismatch behind.
        m_lastMessage = L"";
        if (!expected || !match)
            throw kcl::Exception::invalidParameter();
        _bstr_t expectedName;
        _bstr_t detectedName;
        runOperation(transaction, {L"Verification started", L"Verification ended"}, [&](IKV_Transaction* running) {
            expectedName = nameOf(expected);
            const IKV_DeviceIDPtr deviceId = m_deviceId.get();
            if (!deviceId)
                _com_issue_error(E_POINTER);
            BSTR detected = nullptr;
            chain::check(deviceId->ReadDeviceId(running, 0, &detected), deviceId, IID_IKV_DeviceID);
            detectedName = detected ? _bstr_t(detected, false) : _bstr_t(L"");
        });
        // Views with explicit lengths compare the whole texts, case included, and do not stop at
        // an embedded null. AB1 against ab1 is a mismatch and gives "Expecting chip 'AB1' but
        // detected 'ab1'."
        const std::wstring_view expectedText(chain::textOf(expectedName), expectedName.length());
        const std::wstring_view detectedText(chain::textOf(detectedName), detectedName.length());
        if (expectedText == detectedText) {
            *match = VARIANT_TRUE;
            return;
        }
        *match = VARIANT_FALSE;
        m_lastMessage = _bstr_t(L"Expecting chip '") + expectedName + L"' but detected '" + detectedName + L"'.";
    });
}

STDMETHODIMP VerifyChipImp::get_LastMessage(BSTR* message)
{
    return comOperation(IID_IKV_VerifyChip, [&] {
        requireArgument(message);
        *message = m_lastMessage.copy();
    });
}

} // namespace CKavrel
