/*
 * Runs the two slave-address forcing commands through one sequence: mark the start on the
 * transaction, read the arguments, choose the bytes, poll a raw channel, then store an empty
 * result. The commands differ in where their bytes come from, in the strictness of the poll and in
 * the time-out error they hand to it. A time-out or other failure leaves by exception, so the
 * closing step runs only after a poll that returned. ForceSA3 also loads and saves its three bytes
 * as text properties, after the base class has handled its own settings.
 */
#include "ForceSAImp.h"

#include "ChainLinks.h"
#include "CommandErrors.h"
#include "ForceSAPoll.h"

#include <kcl/Conversions.h>
#include <kcl/VariantArray.h>

namespace CKavrel {
namespace {

const GUID& kFeatureSource = IID_IKV_ElectronicComponentFeature;
// The largest unsigned 32-bit value, so the described range ends where the VT_UI4 conversion in
// timeoutOf does.
constexpr double kLongestTimeout = 4294967295.0;

// Handed to the poll as its timedOut pointer, so the shared polling code raises the error class of
// the command that started it.
[[noreturn]] void forceSATimedOut()
{
    throw EForceSA(errors::forceSATimeOut);
}

[[noreturn]] void forceSA3TimedOut()
{
    throw EForceSA3(errors::forceSA3TimeOut);
}

// Progress 0.0 and the name "ForceSA" at the start of a run.
void startRun(IKV_Transaction* transaction)
{
    // A run without a transaction is allowed; there is then nothing to report progress or a name
    // to.
    if (!transaction)
        return;
    chain::check(transaction->put_Progress(0.0), transaction, IID_IKV_Transaction);
    chain::check(transaction->put_Name(_bstr_t(L"ForceSA")), transaction, IID_IKV_Transaction);
}

void endRun(IKV_Transaction* transaction, SAFEARRAY** results)
{
    *results = kcl::detail::NewVariantArray(0).release();
    if (transaction)
        chain::check(transaction->put_Progress(1.0), transaction, IID_IKV_Transaction);
}

// The argument converted by the standard conversion; its failure raised.
_variant_t converted(const VARIANT& value, VARTYPE type)
{
    // The conversion writes into a separate variant, so the caller's argument stays unchanged
    // despite the const_cast. A value that does not fit fails: 300 as VT_UI1 raises an overflow
    // error and is not cut to 44.
    _variant_t result;
    const HRESULT hr = VariantChangeType(&result, const_cast<VARIANT*>(&value), 0, type);
    if (FAILED(hr))
        _com_issue_error(hr);
    return result;
}

// Only a missing argument gives the default. An explicit 0 is kept, and a poll then has no time
// left at its first test and times out without sending.
unsigned long timeoutOf(const kcl::detail::VariantArrayReader& arguments, unsigned long defaultTimeout)
{
    if (arguments.count() == 0)
        return defaultTimeout;
    return V_UI4(&converted(arguments.at(0), VT_UI4).GetVARIANT());
}

unsigned char byteOf(const VARIANT& value)
{
    return V_UI1(&converted(value, VT_UI1).GetVARIANT());
}

// The stream wins when both channels exist. Both execute methods pick the default byte to send in
// the same order, so a change here must be made there too.
void runPoll(const ForceSaPoll& poll, IKV_Transaction* transaction, const IKV_StreamPtr& rawStream,
             const IKV_I2CPtr& rawI2C, const IKV_StreamPtr& inputStream)
{
    if (rawStream)
        pollStream(poll, transaction, rawStream, inputStream);
    else if (rawI2C)
        pollI2C(poll, transaction, rawI2C);
}

// A byte property of ForceSA3: "Invalid property value: <name>" above 255.
unsigned char byteProperty(IKV_Properties* command, const wchar_t* name)
{
    const unsigned long value = kcl::toUnsigned32(chain::textOf(chain::propertyText(command, name)));
    // Tested before the cast, which would otherwise turn 257 into 1 without an error.
    if (value > 0xFF)
        throw EForceSA3(errors::forceSA3InvalidProperty, L": %s", name);
    return static_cast<unsigned char>(value);
}

const ValueDescriptionFields kTimeout{.name = L"timeout", .type = 1, .maxValue = kLongestTimeout, .isOptional = true};

} // namespace

void ForceSAImp::describeParameters()
{
    describe({kTimeout}, {});
}

void ForceSAImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    startRun(transaction);
    const kcl::detail::VariantArrayReader values(arguments);
    const Channels raw = channels();
    ForceSaPoll poll{0x01, 0x3F, timeoutOf(values, m_defaultTimeout), false, &forceSATimedOut};
    if (!raw.rawStream)
        poll.send = 0x3E;
    runPoll(poll, transaction, raw.rawStream, raw.rawI2C, raw.inputStream);
    endRun(transaction, results);
}

void ForceSA3Imp::describeParameters()
{
    ValueDescriptionFields timeout = kTimeout;
    timeout.name = L"Timeout";
    describe({timeout,
              {.name = L"[SendByte]", .type = 1, .maxValue = 255, .isOptional = true},
              {.name = L"[ReceiveByte]", .type = 1, .maxValue = 255, .isOptional = true}},
             {});
}

void ForceSA3Imp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    startRun(transaction);
    const kcl::detail::VariantArrayReader values(arguments);
    const Channels raw = channels();
    // The 0 is only a start value: each branch below that goes on to the poll sets the byte to
    // send.
    ForceSaPoll poll{0, m_receiveByte, timeoutOf(values, m_defaultTimeout), true, &forceSA3TimedOut};
    // Bytes given as arguments win over the properties. Arguments 5 and 0x10 send 0x10 for up to 5
    // seconds and expect m_receiveByte, 0x3F by default; a third argument replaces the expected
    // byte as well.
    if (values.count() == 2 || values.count() == 3) {
        poll.send = byteOf(values.at(1));
        if (values.count() == 3)
            poll.expected = byteOf(values.at(2));
    } else if (raw.rawStream) {
        poll.send = m_streamSendByte;
    } else if (raw.rawI2C) {
        poll.send = m_i2cSendByte;
    } else {
        throw EGenericCommandImp(errors::genericNotConnected);
    }
    runPoll(poll, transaction, raw.rawStream, raw.rawI2C, raw.inputStream);
    endRun(transaction, results);
}

STDMETHODIMP ForceSA3Imp::LoadFromProperties()
{
    // A failure of the base is reported as this command's own invalid-property error, and the
    // three bytes keep their values.
    if (FAILED(RawAccessCommonImp::LoadFromProperties()))
        return comOperation(kFeatureSource, [] { throw EForceSA3(errors::forceSA3InvalidProperty); });
    return comOperation(kFeatureSource, [&] {
        m_streamSendByte = byteProperty(this, L"StreamForceSaSendByte");
        m_i2cSendByte = byteProperty(this, L"I2CForceSaSendByte");
        m_receiveByte = byteProperty(this, L"ForceSaReceiveByte");
    });
}

STDMETHODIMP ForceSA3Imp::SaveToProperties()
{
    if (FAILED(RawAccessCommonImp::SaveToProperties()))
        return comOperation(kFeatureSource, [] { throw EForceSA3(errors::forceSA3InvalidProperty); });
    return comOperation(kFeatureSource, [&] {
        // Two hexadecimal digits with a prefix: the byte 1 is stored as "0x01".
        chain::setPropertyText(this, L"StreamForceSaSendByte", kcl::format(L"0x%02X", m_streamSendByte).c_str());
        chain::setPropertyText(this, L"I2CForceSaSendByte", kcl::format(L"0x%02X", m_i2cSendByte).c_str());
        chain::setPropertyText(this, L"ForceSaReceiveByte", kcl::format(L"0x%02X", m_receiveByte).c_str());
    });
}

} // namespace CKavrel
