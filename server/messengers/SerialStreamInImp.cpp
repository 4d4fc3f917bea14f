/*
 * Carries a serial byte stream by handing reads, writes and transaction joins to the inner stream
 * made at connect, and translates line settings between client numbers and the text properties
 * that stream holds. Nothing about the settings is cached here: each getter asks the connection
 * and each setter writes to it. All these paths go through requireInner, so before Connect and
 * after Disconnect they fail with "Feature is not connected". The byte transfers hold the feature
 * lock; the settings calls and JoinTransaction work without it, on their own reference to the
 * inner stream.
 */
#include "SerialStreamInImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "LinkErrors.h"
#include "NumberText.h"
#include "StreamInConnect.h"

#include <ztk/single_lock.h>

#include <string>

namespace CKavrel {
namespace {

struct CodeText {
    long code;
    const wchar_t* text;
};

// The codes need not be consecutive (1.5 stop bits has code 256), so both tables are searched and
// never indexed.
const CodeText kStopBits[] = {{1, L"1"}, {2, L"2"}, {256, L"1.5"}};
const CodeText kParity[] = {{1, L"odd"}, {2, L"even"}, {3, L"none"}, {4, L"mark"}, {5, L"space"}};

// Defaults stored on the feature itself under bracketed names. The live connection's settings are
// addressed by the bare names, such as "Baud Rate".
const wchar_t* const kInitialSettings[][2] = {
    {L"[user,connectrequired]Baud Rate", L"115200"},
    {L"[user,connectrequired]Stop Bits", L"1"},
    {L"[user,connectrequired]Parity", L"none"},
    {L"[user,connectrequired]Data Bits", L"8"},
};

// Used by the setters: parity code 2 gives "even". A code without an entry, such as parity 0,
// throws here, so nothing is written to the connection.
template <size_t N>
const wchar_t* textOfCode(const CodeText (&table)[N], long code)
{
    for (const CodeText& entry : table)
        if (entry.code == code)
            return entry.text;
    throw kcl::Exception::invalidParameter();
}

// Reverse lookup for the getters. The comparison is exact and case-sensitive: "1.5" gives 256,
// while "1.50" or "Even" raises an error that carries the text found.
template <size_t N>
long codeOfText(const CodeText (&table)[N], const _bstr_t& text)
{
    const wchar_t* chars = chain::textOf(text);
    for (const CodeText& entry : table)
        if (wcscmp(entry.text, chars) == 0)
            return entry.code;
    throw EEC(errors::ecUnexpectedPropertyValue, L"%s", chars);
}

} // namespace

HRESULT SerialStreamInImp::FinalConstruct()
{
    return comOperation(CLSID_SerialStreamIn, [&] {
        for (const auto& setting : kInitialSettings)
            chain::setPropertyText(this, setting[0], setting[1]);
    });
}

STDMETHODIMP SerialStreamInImp::Read(IKV_Transaction* transaction, long timeout, long count, SAFEARRAY** data)
{
    return comOperation(CLSID_SerialStreamIn, [&] {
        // The lock is held for the whole inner read. A Disconnect or Write on another thread waits
        // until the read ends, by data or by time-out.
        ztk::single_lock lock(featureLock(), true);
        const IKV_StreamPtr stream = requireInner();
        // The inner result and its error information pass unchanged.
        return stream->Read(transaction, timeout, count, data);
    });
}

STDMETHODIMP SerialStreamInImp::Write(IKV_Transaction* transaction, long timeout, SAFEARRAY* data)
{
    return comOperation(CLSID_SerialStreamIn, [&] {
        ztk::single_lock lock(featureLock(), true);
        const IKV_StreamPtr stream = requireInner();
        return stream->Write(transaction, timeout, data);
    });
}

STDMETHODIMP SerialStreamInImp::TakeWaiting(IKV_Transaction* transaction, long limit, SAFEARRAY** bytes)
{
    return comOperation(CLSID_SerialStreamIn, [&] {
        // The out pointer is checked before bytes are taken, since bytes removed from the
        // connection could not be handed over afterwards.
        requireArgument(bytes);
        ztk::single_lock lock(featureLock(), true);
        *bytes = takeWaitingBytes(requireInner(), transaction, limit);
    });
}

// The properties are a second interface of the inner stream, obtained by query. A connection that
// lacks it leaves the pointer empty and the call ends with E_POINTER.
void SerialStreamInImp::setConnectionProperty(const wchar_t* name, const wchar_t* text)
{
    const IKV_PropertiesPtr properties(requireInner());
    if (!properties)
        _com_issue_error(E_POINTER);
    chain::setPropertyText(properties, name, text);
}

_bstr_t SerialStreamInImp::connectionProperty(const wchar_t* name)
{
    const IKV_PropertiesPtr properties(requireInner());
    if (!properties)
        _com_issue_error(E_POINTER);
    return chain::propertyText(properties, name);
}

STDMETHODIMP SerialStreamInImp::SetBaudRate(IKV_Transaction*, long value)
{
    return comOperation(CLSID_SerialStreamIn, [&] {
        requireInner();
        // The number travels as decimal text, 9600 as "9600"; unlike stop bits and parity, no
        // table limits it here. The transaction argument is unused.
        setConnectionProperty(L"Baud Rate", std::to_wstring(value).c_str());
    });
}

STDMETHODIMP SerialStreamInImp::SetStopBits(IKV_Transaction*, long code)
{
    return comOperation(CLSID_SerialStreamIn, [&] {
        // Asked first so that an unconnected feature reports that state even when the code is
        // invalid too; textOfCode would otherwise throw before the connection is looked at.
        requireInner();
        setConnectionProperty(L"Stop Bits", textOfCode(kStopBits, code));
    });
}

STDMETHODIMP SerialStreamInImp::SetParity(IKV_Transaction*, long code)
{
    return comOperation(CLSID_SerialStreamIn, [&] {
        requireInner();
        setConnectionProperty(L"Parity", textOfCode(kParity, code));
    });
}

STDMETHODIMP SerialStreamInImp::SetDataBits(IKV_Transaction*, long value)
{
    return comOperation(CLSID_SerialStreamIn, [&] {
        requireInner();
        setConnectionProperty(L"Data Bits", std::to_wstring(value).c_str());
    });
}

// The text comes from a temporary that lives until the end of the full statement, so the pointer
// given to parseSigned stays valid while it is read. The result is assigned last, and a failure
// leaves the caller's variable as it was.
STDMETHODIMP SerialStreamInImp::BaudRate(long* value)
{
    return comOperation(CLSID_SerialStreamIn, [&] {
        requireArgument(value);
        *value = parseSigned(chain::textOf(connectionProperty(L"Baud Rate")));
    });
}

STDMETHODIMP SerialStreamInImp::StopBits(long* code)
{
    return comOperation(IID_IKV_SerialSettings, [&] {
        requireArgument(code);
        *code = codeOfText(kStopBits, connectionProperty(L"Stop Bits"));
    });
}

STDMETHODIMP SerialStreamInImp::Parity(long* code)
{
    return comOperation(IID_IKV_SerialSettings, [&] {
        requireArgument(code);
        *code = codeOfText(kParity, connectionProperty(L"Parity"));
    });
}

STDMETHODIMP SerialStreamInImp::DataBits(long* value)
{
    return comOperation(CLSID_SerialStreamIn, [&] {
        requireArgument(value);
        *value = parseSigned(chain::textOf(connectionProperty(L"Data Bits")));
    });
}

// Detach passes ownership of the string to the caller, who must free it with SysFreeString.
STDMETHODIMP SerialStreamInImp::PortName(BSTR* name)
{
    return comOperation(CLSID_SerialStreamIn, [&] {
        requireArgument(name);
        *name = connectionProperty(L"Port Name").Detach();
    });
}

STDMETHODIMP SerialStreamInImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(CLSID_SerialStreamIn, [&] {
        // The join goes to the inner stream's IKV_Resource interface; a connection without that
        // interface gives E_POINTER.
        const IKV_ResourcePtr resource(requireInner());
        if (!resource)
            _com_issue_error(E_POINTER);
        chain::check(resource->JoinTransaction(transaction), resource, IID_IKV_Resource);
    });
}

} // namespace CKavrel
