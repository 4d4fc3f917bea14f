/*
 * Translates COM calls into engine operations: a method checks its out pointer or buffer, converts
 * its signed arguments to unsigned and passes a lambda to run, which supplies the engine and turns
 * exceptions into an HRESULT. The engine has to be set with setEngine first. A few methods bypass
 * run because they answer without an engine or fail on purpose without error information.
 */
#include "com/Interpreter.h"

#include "com/AnsiText.h"
#include "engine/ComCalls.h"
#include "support/ErrorReporting.h"

namespace Kavrel {
namespace {

// Automation passes signed longs, and the cast keeps all 32 bits: address 0x80000000 arrives as
// -2147483648 and becomes 0x80000000 again, and -1 becomes 0xFFFFFFFF.
std::uint32_t unsignedOf(long value)
{
    return static_cast<std::uint32_t>(value);
}

// The array a by-reference request holds; null when the request has another form.
SAFEARRAY* requestArray(const VARIANT& request)
{
    // The type must match exactly, so an array passed by value or a reference to an array of bytes
    // gives null. Just one enclosing VARIANT reference is followed. The array returned still
    // belongs to the caller.
    constexpr VARTYPE kArrayReference = VT_ARRAY | VT_BYREF | VT_VARIANT;
    if (V_VT(&request) == kArrayReference)
        return V_ARRAYREF(&request) ? *V_ARRAYREF(&request) : nullptr;
    if (V_VT(&request) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&request) &&
        V_VT(V_VARIANTREF(&request)) == kArrayReference && V_ARRAYREF(V_VARIANTREF(&request)))
        return *V_ARRAYREF(V_VARIANTREF(&request));
    return nullptr;
}

HRESULT failWithoutErrorInfo()
{
    // Clears the thread's error object, so that the client does not read the description of an
    // earlier failure as the reason for this one.
    SetErrorInfo(0, nullptr);
    return E_FAIL;
}

} // namespace

// A body reports failure only by throwing; one that returns gives S_OK. Without an engine the body
// is not called and E_UNEXPECTED is raised, so the lambdas may use their reference unchecked.
template <class Body>
HRESULT CInterpreter::run(Body&& body)
{
    return guarded(IID_IInterpreter, [&] {
        if (!m_engine)
            raise(E_UNEXPECTED);
        body(*m_engine);
        return S_OK;
    });
}

HRESULT CInterpreter::DispatchInvokeFallback(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                             VARIANT* result, EXCEPINFO* exception, UINT* argError) noexcept
{
    // Only an id with an empty upper half is taken. Negative ids such as -1 (0xFFFFFFFF) are
    // refused, and so is an id already tagged below, which means the retry cannot recurse.
    if ((static_cast<DWORD>(id) & 0xFFFF0000u) != 0)
        return DISP_E_MEMBERNOTFOUND;
    // Sets the upper half to 1 and tries again: id 5 becomes 0x10005, which selects IInterpreter4
    // in the dispatch map.
    return Invoke(static_cast<DISPID>(static_cast<DWORD>(id) | 0x10000u), iid, lcid, flags, params, result, exception,
                  argError);
}

STDMETHODIMP CInterpreter::DebugOn()
{
    return run([](EngineImplementation& engine) { engine.debugOn(); });
}

STDMETHODIMP CInterpreter::RunCode(long address)
{
    return run([&](EngineImplementation& engine) { engine.runCode(unsignedOf(address)); });
}

STDMETHODIMP CInterpreter::RegisterRead(long name, long* value)
{
    if (!value)
        return E_POINTER;
    // The value is assigned only after the engine call has returned, so a failed read leaves the
    // caller's variable untouched.
    return run([&](EngineImplementation& engine) { *value = static_cast<long>(engine.registerRead(unsignedOf(name))); });
}

STDMETHODIMP CInterpreter::RegisterWrite(long name, long value)
{
    return run([&](EngineImplementation& engine) { engine.registerWrite(unsignedOf(name), unsignedOf(value)); });
}

STDMETHODIMP CInterpreter::NVRAMRead(long address, long size, IBuffer** buffer)
{
    if (!buffer)
        return E_POINTER;
    *buffer = nullptr;
    // Detach hands the engine's reference to the caller without another AddRef. The pointer was
    // cleared beforehand, so after a failure the caller finds null and has nothing to release.
    return run([&](EngineImplementation& engine) {
        *buffer = engine.nvramRead(unsignedOf(address), unsignedOf(size)).Detach();
    });
}

STDMETHODIMP CInterpreter::NVRAMWrite(IBuffer* buffer)
{
    if (!buffer)
        return E_POINTER;
    return run([&](EngineImplementation& engine) { engine.nvramWrite(buffer); });
}

STDMETHODIMP CInterpreter::FLASHRead(long address, long size, IBuffer** buffer)
{
    if (!buffer)
        return E_POINTER;
    *buffer = nullptr;
    return run([&](EngineImplementation& engine) {
        *buffer = engine.flashRead(unsignedOf(address), unsignedOf(size)).Detach();
    });
}

STDMETHODIMP CInterpreter::FLASHWrite(IBuffer* buffer)
{
    if (!buffer)
        return E_POINTER;
    return run([&](EngineImplementation& engine) { engine.flashWrite(buffer); });
}

STDMETHODIMP CInterpreter::RAMRead(long address, long size, IBuffer** buffer)
{
    if (!buffer)
        return E_POINTER;
    *buffer = nullptr;
    return run([&](EngineImplementation& engine) {
        *buffer = engine.ramRead(unsignedOf(address), unsignedOf(size)).Detach();
    });
}

STDMETHODIMP CInterpreter::RAMWrite(IBuffer* buffer)
{
    if (!buffer)
        return E_POINTER;
    return run([&](EngineImplementation& engine) { engine.ramWrite(buffer); });
}

STDMETHODIMP CInterpreter::FLASHCRC(long address, long size, long* crc)
{
    if (!crc)
        return E_POINTER;
    // The 32-bit result goes out through a signed long, so a value with the top bit set shows as
    // negative and the client must treat it as a bit pattern.
    return run([&](EngineImplementation& engine) {
        *crc = static_cast<long>(engine.flashCrc(unsignedOf(address), unsignedOf(size)));
    });
}

STDMETHODIMP CInterpreter::FLASHID(long* id)
{
    if (!id)
        return E_POINTER;
    return run([&](EngineImplementation& engine) { *id = static_cast<long>(engine.flashId()); });
}

STDMETHODIMP CInterpreter::FLASHErase(long sector)
{
    return run([&](EngineImplementation& engine) { engine.flashErase(unsignedOf(sector)); });
}

STDMETHODIMP CInterpreter::Reset(long code)
{
    return run([&](EngineImplementation& engine) { engine.reset(unsignedOf(code)); });
}

STDMETHODIMP CInterpreter::AppsTestParam(long index, long value)
{
    return run([&](EngineImplementation& engine) { engine.appsTestParam(unsignedOf(index), unsignedOf(value)); });
}

STDMETHODIMP CInterpreter::AppsTest(long test)
{
    return run([&](EngineImplementation& engine) { engine.appsTest(unsignedOf(test)); });
}

STDMETHODIMP CInterpreter::ForceSA(long timeout)
{
    return run([&](EngineImplementation& engine) { engine.forceSa(unsignedOf(timeout)); });
}

STDMETHODIMP CInterpreter::LoadDriver(BSTR)
{
    return S_OK;
}

STDMETHODIMP CInterpreter::FastFLASHWrite(IBuffer* buffer)
{
    if (!buffer)
        return E_POINTER;
    return run([&](EngineImplementation& engine) { engine.fastFlashWrite(buffer); });
}

STDMETHODIMP CInterpreter::DebugOff()
{
    return run([](EngineImplementation& engine) { engine.debugOff(); });
}

STDMETHODIMP CInterpreter::SetBuffer(long address, long size)
{
    // Two engine settings under one call to run: the size is not reached if setting the address
    // throws.
    return run([&](EngineImplementation& engine) {
        engine.setChipBufferAddress(unsignedOf(address));
        engine.setChipBufferSize(unsignedOf(size));
    });
}

// Goes around run so that a missing engine reads as 0 with S_OK, whereas the matching setter fails
// with E_UNEXPECTED.
STDMETHODIMP CInterpreter::get_ShortDelay(long* ms)
{
    if (!ms)
        return E_POINTER;
    *ms = m_engine ? m_engine->shortDelay() : 0;
    return S_OK;
}

STDMETHODIMP CInterpreter::put_ShortDelay(long ms)
{
    return run([&](EngineImplementation& engine) { engine.setShortDelay(ms); });
}

STDMETHODIMP CInterpreter::get_LongDelay(long* ms)
{
    if (!ms)
        return E_POINTER;
    *ms = m_engine ? m_engine->longDelay() : 0;
    return S_OK;
}

STDMETHODIMP CInterpreter::put_LongDelay(long ms)
{
    return run([&](EngineImplementation& engine) { engine.setLongDelay(ms); });
}

// The timeout properties are second names for the delays and have no storage of their own:
// put_ShortTimeout changes the value get_ShortDelay reads, and the long pair behaves the same way.
STDMETHODIMP CInterpreter::get_ShortTimeout(long* ms)
{
    return get_ShortDelay(ms);
}

STDMETHODIMP CInterpreter::put_ShortTimeout(long ms)
{
    return put_ShortDelay(ms);
}

STDMETHODIMP CInterpreter::get_LongTimeout(long* ms)
{
    return get_LongDelay(ms);
}

STDMETHODIMP CInterpreter::put_LongTimeout(long ms)
{
    return put_LongDelay(ms);
}

STDMETHODIMP CInterpreter::I2CWrite(long address, long registerAddress, SAFEARRAY* buffer)
{
    return run([&](EngineImplementation& engine) {
        engine.i2cWrite(unsignedOf(address), unsignedOf(registerAddress), buffer);
    });
}

STDMETHODIMP CInterpreter::I2CRead(long address, long registerAddress, long count, SAFEARRAY** buffer)
{
    if (!buffer)
        return E_POINTER;
    *buffer = nullptr;
    // The array the engine returns passes to the caller, who has to destroy it; after a failure
    // the pointer is still null.
    return run([&](EngineImplementation& engine) {
        *buffer = engine.i2cRead(unsignedOf(address), unsignedOf(registerAddress), unsignedOf(count));
    });
}

STDMETHODIMP CInterpreter::Echo(BSTR message)
{
    // The message is an argument and not the format itself, so a percent sign in the client's text
    // is printed as it stands.
    return run([&](EngineImplementation& engine) { engine.terminal().print("%s\r\n", ansiText(message).c_str()); });
}

STDMETHODIMP CInterpreter::Cancel()
{
    return run([](EngineImplementation& engine) { engine.cancel(); });
}

STDMETHODIMP CInterpreter::get_Progress(long* progress)
{
    if (progress)
        *progress = 0;
    return S_OK;
}

STDMETHODIMP CInterpreter::SMTSend(long port, VARIANT request, VARIANT* response)
{
    if (!response)
        return E_POINTER;
    // Comes before the request is examined, so that even a refused form leaves the response as
    // VT_EMPTY. VariantInit frees nothing, as the response is purely an output.
    VariantInit(response);
    SAFEARRAY* array = requestArray(request);
    if (!array)
        return failWithoutErrorInfo();
    // A plain VARIANT is used because it has no destructor: the array is borrowed from the
    // caller's request, and a _variant_t would destroy it on return. For the same reason it must
    // not be cleared here.
    VARIANT held;
    V_VT(&held) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&held) = array;
    return run([&](EngineImplementation& engine) { engine.smtSend(unsignedOf(port), held, response); });
}

STDMETHODIMP CInterpreter::ForceSA2(long timeout, unsigned char sendByte, unsigned char receiveByte)
{
    return run([&](EngineImplementation& engine) { engine.forceSa2(unsignedOf(timeout), sendByte, receiveByte); });
}

STDMETHODIMP CInterpreter::Write(SAFEARRAY*, long)
{
    return failWithoutErrorInfo();
}

STDMETHODIMP CInterpreter::Read(SAFEARRAY** data, long, long* readCount)
{
    // Both outputs are reset before the failure is returned, so a caller that overlooks the
    // HRESULT finds no array and a count of 0.
    if (data)
        *data = nullptr;
    if (readCount)
        *readCount = 0;
    return failWithoutErrorInfo();
}

} // namespace Kavrel
