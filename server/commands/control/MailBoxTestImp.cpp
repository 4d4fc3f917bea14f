/*
 * Sends a fixed-size block of words to a messenger and returns its answer. The messenger isn't
 * kept: dependency() looks it up by the "Dependency" property on each run and for each
 * getInnerResource, so a changed property counts from the next call. The time-outs, by contrast,
 * are read in LoadFromProperties and stay as they are until it runs again. Connect and Disconnect
 * only switch the connected flag.
 */
#include "MailBoxTestImp.h"

#include "ChainLinks.h"
#include "ControlErrors.h"
#include "ControlFrame.h"

#include <kcl/Conversions.h>

#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

const GUID& kFeatureSource = IID_IKV_ElectronicComponentFeature;

constexpr long kBlockWords = 17;
constexpr long kBlockBytes = kBlockWords * 4;
constexpr unsigned long kDefaultTimeoutMs = 1000;

// A time-out property: its unsigned value, or 1000 ms when the text is no number.
unsigned long timeoutProperty(IKV_Properties* command, const wchar_t* name)
{
    // Fetched outside the try block, so a failure to read the property is raised and only
    // unreadable number text falls back to the default.
    const _bstr_t text = chain::propertyText(command, name);
    try {
        return kcl::toUnsigned32(chain::textOf(text));
    } catch (const kcl::Exception&) {
        return kDefaultTimeoutMs;
    }
}

control::OwnedArray mailBoxBlock(const kcl::detail::VariantArrayReader& values)
{
    kcl::detail::NewVariantArray block(kBlockBytes);
    // Zeroes the whole block first, so words without an input value go out as zero.
    for (long i = 0; i < kBlockBytes; ++i) {
        V_VT(&block.elements()[i]) = VT_UI1;
        V_UI1(&block.elements()[i]) = 0;
    }
    // Values past the seventeenth are ignored. Word 1 with the value 0x12345678 fills bytes 4 to 7
    // with 78 56 34 12.
    for (long word = 0; word < std::min(values.count(), kBlockWords); ++word) {
        const unsigned long value = control::unsignedOf(values.at(word));
        for (long byte = 0; byte < 4; ++byte)
            V_UI1(&block.elements()[word * 4 + byte]) = static_cast<unsigned char>(value >> (8 * byte));
    }
    return control::OwnedArray(block.release());
}

} // namespace

void MailBoxTestImp::describeParameters()
{
    describe({{.name = L"Input", .type = 1, .maxValue = 4294967295.0, .isRepeatable = true}},
             {{.name = L"buffer", .type = 1, .maxValue = 255, .isArray = true, .isOptional = true}});
}

STDMETHODIMP MailBoxTestImp::Connect()
{
    return comOperation(kFeatureSource, [&] {
        // The flag changes under the feature lock, so it can't change while another thread holds
        // that lock. No messenger is looked up here, so a missing one shows only when it is
        // needed.
        ztk::single_lock lock(featureLock(), true);
        setConnected(true);
    });
}

STDMETHODIMP MailBoxTestImp::Disconnect()
{
    return comOperation(kFeatureSource, [&] {
        ztk::single_lock lock(featureLock(), true);
        setConnected(false);
    });
}

STDMETHODIMP MailBoxTestImp::LoadFromProperties()
{
    return comOperation(kFeatureSource, [&] {
        m_sendTimeout = timeoutProperty(this, L"SendTimeout");
        m_receiveTimeout = timeoutProperty(this, L"ReceiveTimeout");
    });
}

IKV_ElectronicComponentFeaturePtr MailBoxTestImp::dependency()
{
    const _bstr_t uid = chain::propertyText(this, L"Dependency");
    const IKV_ElectronicComponentPtr owner = component();
    if (!owner)
        _com_issue_error(E_POINTER);
    IKV_ElectronicComponentFeaturePtr feature;
    chain::check(owner->GetFeature(uid, &feature), owner, IID_IKV_ElectronicComponent);
    // The call can succeed and still give no feature, which is reported separately from a failed
    // call.
    if (!feature)
        throw MailBoxTestError(errors::mailBoxNoMessenger);
    return feature;
}

ATL::CComPtr<IKV_Resource> MailBoxTestImp::getInnerResource()
{
    const IKV_ResourcePtr resource = chain::innerInterface<IKV_ResourcePtr>(dependency());
    return ATL::CComPtr<IKV_Resource>(resource.GetInterfacePtr());
}

void MailBoxTestImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    control::startRun(transaction, L"MailBoxTest");
    // Resolved before the arguments are read, so a missing messenger is reported ahead of a bad
    // input value.
    const IKV_MessengerPtr messenger = chain::innerInterface<IKV_MessengerPtr>(dependency());
    if (!messenger)
        _com_issue_error(E_POINTER);
    const kcl::detail::VariantArrayReader values(arguments);
    const control::OwnedArray block = mailBoxBlock(values);
    // The block must be sent before the receive below; if sending fails, the exception skips the
    // receive.
    chain::check(messenger->SendMessage(transaction, static_cast<long>(m_sendTimeout), block.get()), messenger,
                 IID_IKV_Messenger);
    // Ownership passes to arrayValue below; resultsOf then copies the array, and the temporary
    // value frees this one.
    SAFEARRAY* reply = nullptr;
    chain::check(messenger->ReceiveMessage(transaction, static_cast<long>(m_receiveTimeout), &reply), messenger,
                 IID_IKV_Messenger);
    // One element holding the reply as it came: its "buffer" description is an array.
    *results = control::resultsOf(control::arrayValue(reply));
    control::setProgress(transaction, 1.0);
}

} // namespace CKavrel
