// Every previous-generation operation runs the chip component's connected command feature of
// the same name, in a transaction of its own.
#include "engine/EngineImplementation.h"

#include "com/BufferObject.h"
#include "engine/ComCalls.h"
#include "engine/EngineErrors.h"

#include <cwchar>

namespace Kavrel {
// Compares the chip's DBObjectUID with kGenericChipUid, case included. Without a chip component or
// with an empty uid the answer is false, so the caller builds the ordinary chip's form of the
// request; a failing property read raises _com_error instead. The answer is not cached: each
// operation that depends on it reads the property again.
bool EngineImplementation::isWideAddressChip() const
{
    const IKV_ElectronicComponentPtr chip = chipComponent();
    if (!chip)
        return false;
    const _bstr_t uid = propertyOf(chip, L"DBObjectUID");
    // The length is tested first because an empty _bstr_t can convert to a null pointer, which
    // wcscmp must not be given.
    return uid.length() && std::wcscmp(static_cast<const wchar_t*>(uid), kGenericChipUid) == 0;
}

// Looks up the connected command feature by name, executes it inside its own transaction and hands
// the result array to the caller, who must destroy it. The parameters stay the caller's.
// m_currentTransaction is set only while the command runs and is cleared on success and when
// Execute fails.
SAFEARRAY* EngineImplementation::runCommand(const wchar_t* name, SAFEARRAY* parameters)
{
    const IKV_ElectronicComponentPtr chip = chipComponent();
    // The filter alternates names and values. For FlashRead it holds Name, FlashRead, FeatureType,
    // Command, Connected, true.
    const SafeArrayHolder filter = filterOf({L"Name", name, L"FeatureType", L"Command", L"Connected", L"true"});
    IKV_ElectronicComponentFeaturePtr feature;
    // A missing chip ends here with E_POINTER from require(). A search that succeeds but yields no
    // feature is a separate case, reported below as commandNotFound.
    check(require(chip)->FindFeature(filter.get(), &feature), chip, IID_IKV_ElectronicComponent);
    if (!feature)
        throw EEngineImplementation(EEngineImplementation::commandNotFound);
    // Constructing these pointers queries the feature for each interface and leaves the pointer
    // null when it is not supported, hence the test that follows.
    const IKV_ResourcePtr resource(feature.GetInterfacePtr());
    const IKV_CommandPtr command(feature.GetInterfacePtr());
    if (!resource || !command)
        raise(E_NOINTERFACE);

    const IKV_TransactionPtr transaction = beginTransaction(resource);
    m_currentTransaction = transaction;
    // Starts as null so that the handler can tell whether Execute stored an array before it
    // failed.
    SAFEARRAY* results = nullptr;
    try {
        check(command->Execute(transaction, parameters, &results), command, IID_IKV_Command);
    } catch (...) {
        // No holder owns the array yet, so it has to be freed by hand before the exception goes
        // on.
        if (results)
            SafeArrayDestroy(results);
        closeTransaction(transaction);
        m_currentTransaction = nullptr;
        throw;
    }
    // The holder takes the array before the transaction is closed, so an exception from
    // closeTransaction() still frees it; release() then passes it to the caller.
    SafeArrayHolder held(results);
    closeTransaction(transaction);
    m_currentTransaction = nullptr;
    return held.release();
}

// Builds the parameter array, which lives until the command has returned. The result array belongs
// to the caller and may be null.
SAFEARRAY* EngineImplementation::run(const CommandRequest& request)
{
    const SafeArrayHolder parameters(parameterArray(request.parameters));
    return runCommand(request.name, parameters.get());
}

// Takes the results only to destroy them. A null array is fine here, unlike in the methods that
// read a result.
void EngineImplementation::runWithoutResult(const CommandRequest& request)
{
    const SafeArrayHolder results(run(request));
}

// Takes the image from the first result as a copy of its own. Both arrays are destroyed on return,
// after the buffer object has been made.
ATL::CComPtr<IBuffer> EngineImplementation::readToBuffer(const CommandRequest& request)
{
    const SafeArrayHolder results(run(request));
    const SafeArrayHolder image(resultArray(results.get()));
    return newBufferObject(image.get());
}

// Runs the read and extracts the image before touching the holder, so a failing command leaves the
// caller's buffer in place. A failure after the release does not restore it.
void EngineImplementation::readToAccessor(const CommandRequest& request, ATL::CComPtr<IKV_Buffer>& holder)
{
    const SafeArrayHolder results(run(request));
    const SafeArrayHolder image(resultArray(results.get()));
    // Dropping the old accessor first makes the null test below tell whether a new one was
    // created.
    holder.Release();
    const HRESULT created = createBufferAccessor(holder);
    if (SUCCEEDED(created) && holder)
        OleRun(holder);
    // The failure code of the creation is preferred; a success code without an object becomes
    // E_POINTER.
    if (!holder)
        raise(FAILED(created) ? created : E_POINTER);
    check(holder->put_Data(image.get()), holder, IID_IKV_Buffer);
}

// As in the operations below, requireProject() comes first, so that if it throws, no request is
// built and the chip is not asked anything.
void EngineImplementation::debugOn()
{
    requireProject();
    runWithoutResult(requests::debugOn());
}

void EngineImplementation::debugOff()
{
    requireProject();
    runWithoutResult(requests::debugOff());
}

void EngineImplementation::reset(std::uint32_t code)
{
    requireProject();
    runWithoutResult(requests::reset(code));
}

// On an ordinary chip address 0x1234 runs RegisterRead with the text 0X1234, and 0x12345 throws
// while the request is built, before any transaction. The wide-address chip gets RegisterRead2
// with the number 0x12345.
std::uint32_t EngineImplementation::registerRead(std::uint32_t address)
{
    requireProject();
    const SafeArrayHolder results(run(requests::registerRead(address, isWideAddressChip())));
    return resultNumber(results.get());
}

void EngineImplementation::registerWrite(std::uint32_t address, std::uint32_t value)
{
    requireProject();
    runWithoutResult(requests::registerWrite(address, value, isWideAddressChip()));
}

void EngineImplementation::runCode(std::uint32_t address)
{
    requireProject();
    runWithoutResult(requests::runCode(address, isWideAddressChip()));
}

ATL::CComPtr<IBuffer> EngineImplementation::ramRead(std::uint32_t address, std::uint32_t size)
{
    requireProject();
    return readToBuffer(requests::ramRead(address, size, isWideAddressChip()));
}

// Makes the same request as ramRead() but fills an IKV_Buffer. An address out of range throws
// before the holder is touched.
void EngineImplementation::ramReadToBuffer(std::uint32_t address, std::uint32_t size, ATL::CComPtr<IKV_Buffer>& holder)
{
    requireProject();
    readToAccessor(requests::ramRead(address, size, isWideAddressChip()), holder);
}

// The address and size from the buffer serve only to check the range and choose the command name;
// the parameter list carries just the image and a constant.
void EngineImplementation::ramWrite(IBuffer* buffer)
{
    requireProject();
    const BufferContents contents = contentsOf(buffer);
    runWithoutResult(requests::ramWrite(contents.image, contents.address, contents.size, isWideAddressChip()));
}

void EngineImplementation::ramWriteFromBuffer(IKV_Buffer* buffer)
{
    requireProject();
    const BufferContents contents = contentsOf(buffer);
    runWithoutResult(requests::ramWrite(contents.image, contents.address, contents.size, isWideAddressChip()));
}

// Flash requests have a single form, so the chip's kind is not queried and no 64 KiB limit is
// applied.
ATL::CComPtr<IBuffer> EngineImplementation::flashRead(std::uint32_t address, std::uint32_t size)
{
    requireProject();
    return readToBuffer(requests::flashRead(address, size));
}

void EngineImplementation::flashReadToBuffer(std::uint32_t address, std::uint32_t size,
                                             ATL::CComPtr<IKV_Buffer>& holder)
{
    requireProject();
    readToAccessor(requests::flashRead(address, size), holder);
}

void EngineImplementation::flashWrite(IBuffer* buffer)
{
    requireProject();
    runWithoutResult(requests::flashWrite(contentsOf(buffer).image));
}

void EngineImplementation::flashWriteFromBuffer(IKV_Buffer* buffer)
{
    requireProject();
    runWithoutResult(requests::flashWrite(contentsOf(buffer).image));
}

void EngineImplementation::fastFlashWrite(IBuffer* buffer)
{
    requireProject();
    runWithoutResult(requests::fastFlashWrite(contentsOf(buffer).image));
}

void EngineImplementation::fastFlashWriteFromBuffer(IKV_Buffer* buffer)
{
    requireProject();
    runWithoutResult(requests::fastFlashWrite(contentsOf(buffer).image));
}

// A command that returns no results raises E_FAIL here, and a result that is no 32-bit number
// raises DISP_E_TYPEMISMATCH.
std::uint32_t EngineImplementation::flashCrc(std::uint32_t address, std::uint32_t size)
{
    requireProject();
    const SafeArrayHolder results(run(requests::flashCrc(address, size)));
    return resultNumber(results.get());
}

std::uint32_t EngineImplementation::flashId()
{
    requireProject();
    const SafeArrayHolder results(run(requests::flashId()));
    return resultNumber(results.get());
}

void EngineImplementation::flashErase(std::uint32_t sector)
{
    requireProject();
    runWithoutResult(requests::flashErase(sector));
}

ATL::CComPtr<IBuffer> EngineImplementation::nvramRead(std::uint32_t address, std::uint32_t size)
{
    requireProject();
    return readToBuffer(requests::nvramRead(address, size));
}

void EngineImplementation::nvramReadToBuffer(std::uint32_t address, std::uint32_t size,
                                             ATL::CComPtr<IKV_Buffer>& holder)
{
    requireProject();
    readToAccessor(requests::nvramRead(address, size), holder);
}

void EngineImplementation::nvramWrite(IBuffer* buffer)
{
    requireProject();
    runWithoutResult(requests::nvramWrite(contentsOf(buffer).image));
}

void EngineImplementation::nvramWriteFromBuffer(IKV_Buffer* buffer)
{
    requireProject();
    runWithoutResult(requests::nvramWrite(contentsOf(buffer).image));
}

void EngineImplementation::appsTest(std::uint32_t test)
{
    requireProject();
    runWithoutResult(requests::appsTest(test));
}

void EngineImplementation::appsTestParam(std::uint32_t index, std::uint32_t value)
{
    requireProject();
    runWithoutResult(requests::appsTestParam(index, value));
}

void EngineImplementation::forceSa(std::uint32_t timeout)
{
    requireProject();
    runWithoutResult(requests::forceSa(timeout));
}

// The overloads run the same command with one, two or three parameters; an argument that is not
// given is left out, not sent as zero.
void EngineImplementation::forceSa(std::uint32_t timeout, std::uint8_t send)
{
    requireProject();
    runWithoutResult(requests::forceSa(timeout, send));
}

void EngineImplementation::forceSa(std::uint32_t timeout, std::uint8_t send, std::uint8_t receive)
{
    requireProject();
    runWithoutResult(requests::forceSa(timeout, send, receive));
}

void EngineImplementation::forceSa2(std::uint32_t timeout, std::uint8_t send, std::uint8_t receive)
{
    requireProject();
    runWithoutResult(requests::forceSa2(timeout, send, receive));
}

// The request holds a copy, so the caller keeps the bytes. An unsuitable array raises E_INVALIDARG
// before any command runs.
void EngineImplementation::i2cWrite(std::uint32_t device, std::uint32_t registerAddress, SAFEARRAY* bytes)
{
    requireProject();
    runWithoutResult(requests::i2cWrite(device, registerAddress, bytes));
}

// The returned array is a copy that outlives the results; the caller destroys it.
SAFEARRAY* EngineImplementation::i2cRead(std::uint32_t device, std::uint32_t registerAddress, std::uint32_t count)
{
    requireProject();
    const SafeArrayHolder results(run(requests::i2cRead(device, registerAddress, count)));
    return resultArray(results.get());
}

// The response is written only after the command and the array copy have succeeded, so a failure
// leaves it as it was. Its previous content is overwritten without being cleared, and it then owns
// the array.
void EngineImplementation::smtSend(std::uint32_t port, const VARIANT& request, VARIANT* response)
{
    requireProject();
    const SafeArrayHolder results(run(requests::smtSend(port, request)));
    SAFEARRAY* bytes = resultArray(results.get());
    V_VT(response) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(response) = bytes;
}

} // namespace Kavrel
