/*
 * Reads and writes registers whose address and data widths and byte orders are settings of the
 * command. Both commands take a database object, check address and value against masks made from
 * the byte counts, and send the address bytes ahead of any data. Bit fields go through a nested
 * command for the whole register: the read command runs itself again, and the write command uses
 * the component's RegisterReadByDBO before merging. The shared template supplies loading, the I2C
 * feature, the address bytes and the masks.
 */
#include "registers/I2CRegisterVRCommands.h"

#include "ChainLinks.h"
#include "NumberText.h"
#include "RegisterBytes.h"
#include "registers/RegisterObjects.h"

#include <kcl/VariantArray.h>

namespace CKavrel {
namespace {

using namespace registers;
using Array = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

unsigned long byteMask(unsigned long count)
{
    unsigned long mask = 0;
    // Two bytes give 0xFFFF and none give 0. The bound of 4 keeps the shift below 32, so larger
    // counts stay at 0xFFFFFFFF.
    for (unsigned long i = 0; i < count && i < 4; ++i)
        mask |= 0xFFul << (8 * i);
    return mask;
}

unsigned long unsignedText(IKV_DatabaseObject* object, const wchar_t* name)
{
    return parseUnsigned(propertyText(object, name).c_str());
}

IKV_DatabaseObjectPtr objectArgument(SAFEARRAY* arguments)
{
    const kcl::detail::VariantArrayReader values(arguments);
    // Elements after the first are ignored here. An empty array and an element without a database
    // object end in the same error.
    const IKV_DatabaseObjectPtr object = values.count() > 0 ? databaseObjectOf(values.at(0)) : nullptr;
    if (!object)
        throw kcl::Exception::invalidParameter();
    return object;
}

// One element holding the object, for the nested commands.
Array objectArguments(IKV_DatabaseObject* object)
{
    kcl::detail::NewVariantArray arguments(1);
    V_VT(&arguments.elements()[0]) = VT_DISPATCH;
    V_DISPATCH(&arguments.elements()[0]) = object;
    // The array releases its elements when it is destroyed, so it needs a reference of its own;
    // without it the caller's object would be released once too often.
    object->AddRef();
    return Array(arguments.release());
}

// Element 0 of a command's results for the register, as unsigned 32-bit.
unsigned long registerValueOf(IKV_Command* command, IKV_Transaction* transaction, IKV_DatabaseObject* registerObject)
{
    const Array arguments = objectArguments(registerObject);
    SAFEARRAY* raw = nullptr;
    chain::check(command->Execute(transaction, arguments.get(), &raw), command, IID_IKV_Command);
    // The results are owned from here on, so they are also freed when the count test or the
    // conversion below throws.
    const Array results(raw);
    const kcl::detail::VariantArrayReader values(results.get());
    if (values.count() < 1)
        throw ECommonCommandImp(errors::commandUnexpectedReply);
    return unsignedValueOf(values.at(0));
}

} // namespace

template <class T>
STDMETHODIMP I2CRegisterVRCommand<T>::LoadFromProperties()
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        // After a failure the load is run once more and the second HRESULT is the one thrown. If
        // the second call succeeds the command still fails, with E_FAIL.
        if (FAILED(I2CRegisterAccessVR::LoadFromProperties())) {
            const HRESULT again = I2CRegisterAccessVR::LoadFromProperties();
            throw kcl::Exception(L"", FAILED(again) ? again : E_FAIL);
        }
        // This and describeParameters come after a successful load. The descriptions ask for
        // addressMaximum and valueMaximum, so they are built last.
        m_narrowed = true;
        static_cast<T*>(this)->describeParameters();
    });
}

template <class T>
IKV_I2CPtr I2CRegisterVRCommand<T>::connectedI2C()
{
    const IKV_I2CPtr i2c = this->i2cFeature();
    if (!i2c)
        _com_issue_error(E_POINTER);
    return i2c;
}

template <class T>
SAFEARRAY* I2CRegisterVRCommand<T>::addressBytes(unsigned long address) const
{
    SAFEARRAY* bytes = nullptr;
    // bytes starts out null and is filled by appendValueBytes. The caller owns the array and may
    // append data to it, as the write command does.
    appendValueBytes(static_cast<long>(this->addressByteCount()), address, this->addressLittleEndian(), &bytes);
    return bytes;
}

template <class T>
unsigned long I2CRegisterVRCommand<T>::addressMask() const
{
    return byteMask(this->addressByteCount());
}

template <class T>
unsigned long I2CRegisterVRCommand<T>::dataMask() const
{
    return byteMask(this->dataByteCount());
}

void I2CRegisterReadVRImp::describeParameters()
{
    describe({{.name = L"DatabaseObject", .type = 4, .maxValue = addressMaximum()}},
             {{.name = L"value", .type = 1, .maxValue = valueMaximum()}});
}

unsigned long I2CRegisterReadVRImp::readRegister(IKV_Transaction* transaction, IKV_DatabaseObject* object)
{
    const unsigned long address = unsignedText(object, L"Address");
    // An address that needs more bytes than the command sends is refused before any transfer: with
    // one address byte, 0x100 fails.
    if (address > addressMask())
        throw kcl::Exception::invalidParameter();
    const IKV_I2CPtr i2c = connectedI2C();
    const Array request(addressBytes(address));
    SAFEARRAY* read = nullptr;
    chain::check(i2c->WriteThenRead(transaction, request.get(), static_cast<long>(dataByteCount()), &read), i2c,
                 IID_IKV_I2C);
    const Array reply(read);
    // A short or long reply would give another register's value, or a shifted one.
    if (kcl::detail::VariantArrayReader(reply.get()).count() != static_cast<long>(dataByteCount()))
        throw ECommonCommandImp(errors::commandUnexpectedReply);
    return bytesToValue(reply.get(), dataLittleEndian());
}

void I2CRegisterReadVRImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const IKV_DatabaseObjectPtr object = objectArgument(arguments);
    unsigned long value = 0;
    if (propertyText(object, L"ObjectType") == L"Bitfield") {
        const long startBit = static_cast<long>(unsignedText(object, L"StartBit"));
        const long endBit = static_cast<long>(unsignedText(object, L"EndBit"));
        const IKV_DatabaseObjectPtr holder = referencedObject(object, L"Register");
        // Runs this command's own Execute with the field's register in place of the field. That
        // object is not a bit field, so the inner run takes the branch below and reads the chip.
        const unsigned long raw = registerValueOf(this, transaction, holder);
        value = fieldValue(raw, startBit, endBit);
    } else {
        value = readRegister(transaction, object);
    }
    // For a plain register the value has just been built from dataByteCount bytes; for a field it
    // is the extracted part that is tested.
    if (value > dataMask())
        throw kcl::Exception::invalidParameter();
    *results = valueResult(value);
}

void I2CRegisterWriteVRImp::describeParameters()
{
    describe({{.name = L"DatabaseObject", .type = 4, .maxValue = addressMaximum()},
              {.name = L"value", .type = 1, .maxValue = valueMaximum()}},
             {});
}

void I2CRegisterWriteVRImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    IKV_DatabaseObjectPtr object = objectArgument(arguments);
    unsigned long value = unsignedValueOf(kcl::detail::VariantArrayReader(arguments).at(1));
    if (propertyText(object, L"ObjectType") == L"Bitfield") {
        const long startBit = static_cast<long>(unsignedText(object, L"StartBit"));
        const long endBit = static_cast<long>(unsignedText(object, L"EndBit"));
        // From here on object is the register, so the address read further down is the register's
        // and not the field's.
        object = referencedObject(object, L"Register");
        const IKV_ElectronicComponentPtr owner = component();
        if (!owner)
            _com_issue_error(E_POINTER);
        // The current value comes from another command of the component, which must be connected.
        // If it is missing, the run ends before anything is written, since the neighbouring bits
        // would be unknown.
        const IKV_ElectronicComponentFeaturePtr found = chain::findFeature(
            owner, {L"Name", L"RegisterReadByDBO", L"FeatureType", L"Command", L"Connected", L"true"});
        const IKV_CommandPtr readCommand = found ? chain::innerInterface<IKV_CommandPtr>(found) : nullptr;
        if (!readCommand)
            _com_issue_error(E_POINTER);
        // With a current value of 0xF5 and 0xA for bits 0 to 3, the merge keeps 0xF0 and writes
        // 0xFA.
        const unsigned long current = registerValueOf(readCommand, transaction, object);
        // The field's value is cut to the field: its higher bits would change the neighbours.
        value = (current & ~fieldMask(startBit, endBit)) | fieldBits(value, startBit, endBit);
    }
    const unsigned long address = unsignedText(object, L"Address");
    // Tested after the merge, so for a field it is the whole register value that must fit the data
    // bytes. With one data byte, 0x100 is refused and nothing is written.
    if (address > addressMask() || value > dataMask())
        throw kcl::Exception::invalidParameter();
    const IKV_I2CPtr i2c = connectedI2C();
    // Address and data are built into one array so that they leave in a single Write, address
    // first. Two address bytes and one data byte make three elements.
    SAFEARRAY* built = addressBytes(address);
    appendValueBytes(static_cast<long>(dataByteCount()), value, dataLittleEndian(), &built);
    const Array request(built);
    chain::check(i2c->Write(transaction, request.get()), i2c, IID_IKV_I2C);
    *results = noResults();
}

// The template's members are defined in this source file, so other translation units cannot
// instantiate them. Each further command built on the template needs a line of its own here, or
// linking fails.
template class I2CRegisterVRCommand<I2CRegisterReadVRImp>;
template class I2CRegisterVRCommand<I2CRegisterWriteVRImp>;

} // namespace CKavrel
