/*
 * Passes byte messages to an SMT chip by two routes. SMTImp uses its own m_smt, bound to the
 * messenger while connected, and lets the caller choose the port. The other commands put a command
 * byte before their arguments and go through sendToPort8, which needs the component's SMT feature.
 * Reads return one element holding an array, the shape that SmtReadCommand::GetResultText expects
 * for its hex dump; writes discard the reply and return empty results.
 */
#include "SmtCommands.h"

#include "BufferReturnCommandImp.h"
#include "ChainLinks.h"
#include "ControlErrors.h"
#include "ControlFrame.h"

#include <kcl/ByteArray.h>

#include <algorithm>

namespace CKavrel {
namespace {

const GUID& kFeatureSource = IID_IKV_ElectronicComponentFeature;

constexpr long kSmtPort8 = 8;
constexpr unsigned char kI2CWrite = 0x32;
constexpr unsigned char kI2CRead = 0x33;
constexpr unsigned char kDDCRead = 0x35;
constexpr unsigned char kSerialOneWrite = 0x36;
constexpr unsigned char kSerialOneRead = 0x37;
// The part size travels in one request byte, so a larger part can't be expressed.
constexpr unsigned long kLargestI2CReadPart = 255;
// The serial-one wait goes in one byte of 10 ms units: longer waits get the longest it holds.
constexpr unsigned long kLongestSerialWait = 255;

bool isVariantArray(const VARIANT& value)
{
    // The type must match exactly: an array of plain bytes or a by-reference array is refused, as
    // is a null array. The callers rely on this before reading V_ARRAY.
    return V_VT(&value) == (VT_ARRAY | VT_VARIANT) && V_ARRAY(&value);
}

// The "Bytes" argument's elements as bytes; "The parameter's variant type is incorrect" for a
// value that is no array of VARIANTs.
std::vector<unsigned char> bytesArgument(const VARIANT& value)
{
    if (!isVariantArray(value))
        throw ESmtCommandImp(errors::smtWrongVariantType);
    const kcl::detail::VariantArrayReader elements(V_ARRAY(&value));
    std::vector<unsigned char> bytes;
    for (long i = 0; i < elements.count(); ++i)
        bytes.push_back(control::byteOf(elements.at(i)));
    return bytes;
}

SAFEARRAY* newByteArray(const unsigned char* bytes, unsigned long count)
{
    // Gives kcl::toSafeArray a valid address for an empty input, because data() of an empty vector
    // may be null.
    static const unsigned char none = 0;
    SAFEARRAY* array = kcl::toSafeArray(count ? bytes : &none, static_cast<int>(count));
    if (!array)
        throw std::bad_alloc();
    return array;
}

} // namespace

// ---- SMT ----

void SMTImp::describeParameters()
{
    describe({{.name = L"port", .type = 1, .maxValue = 255},
              {.name = L"CommandMessage", .type = 1, .maxValue = 255, .isArray = true}},
             {{.name = L"ReturnMessage", .type = 1, .maxValue = 255, .isArray = true}});
}

STDMETHODIMP SMTImp::Connect()
{
    return comOperation(kFeatureSource, [&] {
        // An already connected command keeps its messenger and does nothing more.
        if (connected())
            return;
        // The messenger must be connected before it is handed to m_smt, and the flag comes last,
        // so an exception in either step leaves the command unconnected.
        connectMessenger();
        m_smt.setMessenger(communicationFeature());
        setConnected(true);
    });
}

STDMETHODIMP SMTImp::Disconnect()
{
    // The base class disconnects first; if it fails, m_smt keeps its messenger and the failure is
    // returned unchanged.
    const HRESULT hr = GenericCommandFeatureDefImp::Disconnect();
    if (SUCCEEDED(hr))
        m_smt.setMessenger(nullptr);
    return hr;
}

void SMTImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const kcl::detail::VariantArrayReader values(arguments);
    // The narrowing loses nothing for ports within the described maximum of 255.
    const auto port = static_cast<uint16_t>(control::unsignedOf(values.at(0)));
    const VARIANT& message = values.at(1);
    if (!isVariantArray(message))
        throw ESmtCommandImp(errors::smtWrongVariantType);
    // The message array is passed on as it is, without converting its elements to bytes, unlike in
    // the write commands below.
    const ztk::auto_ptr<ztk::buffer> reply = m_smt.transact(V_ARRAY(&message), transaction, port);
    *results = control::resultsOf(control::arrayValue(newByteArray(reply->data(), reply->size())));
}

// ---- port 8 ----

template <class T>
SAFEARRAY* SmtForwardCommand<T>::sendToPort8(IKV_Transaction* transaction, const std::vector<unsigned char>& request)
{
    // Looked up for each request, so a long read that sends several parts does this once per part.
    const IKV_SMTPtr smt = this->smtFeature();
    if (!smt)
        throw ESmtCommandImp(errors::smtNotConnected);
    // Turns the leading command byte into a VT_I4 and the rest into VT_UI1, and frees the array
    // once the send is over.
    const control::OwnedArray payload = control::requestOf(request);
    SAFEARRAY* reply = nullptr;
    chain::check(smt->Send(transaction, kSmtPort8, payload.get(), &reply), smt, IID_IKV_SMT);
    // The caller owns the reply: reads that return it whole pass it to arrayValue, the others hold
    // it in an OwnedArray.
    return reply;
}

template <class T>
STDMETHODIMP SmtReadCommand<T>::GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text)
{
    // Results without an element have nothing to dump, so the base class produces the text for
    // them.
    if (!results || chain::elementCount(results) == 0)
        return GenericCommandFeatureDefImp::GetResultText(results, lineWidth, indent, text);
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(text);
        const kcl::detail::VariantArrayReader reader(results);
        // Only element 0 is looked at, and it must hold the nested array that the read commands
        // store.
        if (!isVariantArray(reader.at(0)))
            throw ESmtCommandImp(errors::smtWrongVariantType);
        const std::wstring dump = hexDump(reader.at(0), chain::textOf(commandNameOf(this)),
                                          static_cast<unsigned long>(lineWidth), static_cast<unsigned long>(indent));
        *text = SysAllocStringLen(dump.data(), static_cast<UINT>(dump.size()));
    });
}

// The template members are defined in this source file, so each read command needs its
// instantiation here to link.
template class SmtReadCommand<SmtDDCReadImp>;
template class SmtReadCommand<SmtI2CReadImp>;
template class SmtReadCommand<SmtSerialOneReadImp>;

// The addresses go to the chip in one byte: larger ones are refused by the description.
void SmtDDCReadImp::describeParameters()
{
    describe({{.name = L"Address", .type = 1, .maxValue = 255}},
             {{.name = L"Bytes", .type = 1, .maxValue = 65535, .isArray = true}});
}

void SmtDDCReadImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const kcl::detail::VariantArrayReader values(arguments);
    // The reply is returned whole, including its element 0, whereas SmtI2CReadImp strips that
    // element from its replies.
    const auto address = static_cast<unsigned char>(control::unsignedOf(values.at(0)));
    *results = control::resultsOf(control::arrayValue(sendToPort8(transaction, {kDDCRead, address})));
}

void SmtI2CReadImp::describeParameters()
{
    describe({{.name = L"I2CAddress", .type = 1, .maxValue = 255}, {.name = L"Size", .type = 1, .maxValue = 65535}},
             {{.name = L"Bytes", .type = 1, .maxValue = 255, .isArray = true}});
}

void SmtI2CReadImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const kcl::detail::VariantArrayReader values(arguments);
    const auto address = static_cast<unsigned char>(control::unsignedOf(values.at(0)));
    const unsigned long size = control::unsignedOf(values.at(1));
    std::vector<unsigned char> read;
    read.reserve(size);
    // A size of 0 skips the loop without any request and gives an empty array.
    while (read.size() < size) {
        // A size of 600 is read in parts of 255, 255 and 90. Each request repeats the same address
        // and carries no offset.
        const unsigned long part = std::min<unsigned long>(size - read.size(), kLargestI2CReadPart);
        const control::OwnedArray reply(
            sendToPort8(transaction, {kI2CRead, address, static_cast<unsigned char>(part)}));
        // A part of 90 needs at least 91 elements in its reply. A shorter one ends the run with
        // E_INVALIDARG, and the bytes gathered so far are lost.
        const kcl::detail::VariantArrayReader replied(reply.get());
        // Element 0 of each reply is not data.
        if (replied.count() < static_cast<long>(part) + 1)
            _com_issue_error(E_INVALIDARG);
        // Starts at 1 to pass over the leading element and stops at the requested part, so extra
        // elements in a reply are ignored.
        for (unsigned long i = 1; i <= part; ++i)
            read.push_back(control::byteOf(replied.at(static_cast<long>(i))));
    }
    const auto count = static_cast<unsigned long>(read.size());
    *results = control::resultsOf(control::arrayValue(newByteArray(read.data(), count)));
}

void SmtSerialOneReadImp::describeParameters()
{
    describe({}, {{.name = L"Bytes", .type = 1, .maxValue = 255, .isArray = true}});
}

void SmtSerialOneReadImp::execute(IKV_Transaction* transaction, SAFEARRAY*, SAFEARRAY** results)
{
    // The component's property is read on each run, so a changed time-out takes effect at the next
    // read.
    const unsigned long timeout =
        numberProperty(componentProperties(component()), L"CommandTimeout");
    // The limit is applied before the narrowing: 1000 ms gives 100 and 5000 ms gives 255, where a
    // bare cast of 500 would give 244. Time-outs under 10 ms give 0.
    const auto wait = static_cast<unsigned char>(std::min(timeout / 10, kLongestSerialWait));
    *results = control::resultsOf(control::arrayValue(sendToPort8(transaction, {kSerialOneRead, wait})));
}

void SmtI2CWriteImp::describeParameters()
{
    describe({{.name = L"I2CAddress", .type = 1, .maxValue = 255},
              {.name = L"Bytes", .type = 1, .maxValue = 255, .isArray = true}},
             {});
}

void SmtI2CWriteImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const kcl::detail::VariantArrayReader values(arguments);
    const auto address = static_cast<unsigned char>(control::unsignedOf(values.at(0)));
    // An element that doesn't fit in a byte raises an error here, before anything is sent.
    const std::vector<unsigned char> bytes = bytesArgument(values.at(1));
    // A write without data is refused, unlike in SmtSerialOneWriteImp, which accepts an empty
    // array.
    if (bytes.empty())
        _com_issue_error(E_INVALIDARG);
    // Address 0xA0 with the bytes 01 02 becomes 32 A0 01 02.
    std::vector<unsigned char> request{kI2CWrite, address};
    request.insert(request.end(), bytes.begin(), bytes.end());
    // Held only so that it is freed; its content isn't examined, so just a failed send makes the
    // write fail.
    const control::OwnedArray reply(sendToPort8(transaction, request));
    *results = kcl::detail::NewVariantArray(0).release();
}

void SmtSerialOneWriteImp::describeParameters()
{
    describe({{.name = L"Bytes", .type = 1, .maxValue = 255, .isArray = true}}, {});
    // The description has to exist before it can be changed, so this follows describe. It marks
    // the "Bytes" input as allowed to be empty.
    SAFEARRAY* inputs = nullptr;
    chain::check(GetInputDescriptions(&inputs), static_cast<IKV_Command*>(this), IID_IKV_Command);
    // Takes ownership at once, so the array is freed even if a later step throws.
    const control::OwnedArray held(inputs);
    const kcl::detail::VariantArrayReader descriptions(inputs);
    const IKV_ValueDescriptionPtr bytes(V_DISPATCH(&descriptions.at(0)));
    chain::check(bytes->put_AllowEmpty(VARIANT_TRUE), bytes, IID_IKV_ValueDescription);
}

void SmtSerialOneWriteImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const kcl::detail::VariantArrayReader values(arguments);
    std::vector<unsigned char> request{kSerialOneWrite};
    // With no bytes the request is the command byte alone, which is still sent.
    const std::vector<unsigned char> bytes = bytesArgument(values.at(0));
    request.insert(request.end(), bytes.begin(), bytes.end());
    const control::OwnedArray reply(sendToPort8(transaction, request));
    *results = kcl::detail::NewVariantArray(0).release();
}

} // namespace CKavrel
