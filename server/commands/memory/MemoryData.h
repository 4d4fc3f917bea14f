// What the memory commands share: their arguments taken one by one and converted as each
// command reads them, data arrays whose lower bound is the address of their first byte, the
// results of a read (the data, or the data saved to a file through the helper library's
// buffer object), board requests built byte by byte, and the transaction's progress and name.
#pragma once

#include "CKavrel7.h"
#include "CommandRun.h" // noResults
#include "ServerPointers.h"

#include <kcl/VariantArray.h>

#include <comdef.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace CKavrel::memory {

// An array this code made or was given, destroyed with the holder.
using OwnedArray = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// A command's argument array (lower bound 0); an argument outside it is E_INVALIDARG.
class Arguments {
public:
    explicit Arguments(SAFEARRAY* arguments);
    ~Arguments();
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    long count() const { return m_count; }
    const VARIANT& at(long index) const;

    // The argument converted by VariantChangeType; its failure (an overflow included) raised.
    long signed32(long index) const;
    unsigned long unsigned32(long index) const;
    unsigned short unsigned16(long index) const;
    unsigned char byte(long index) const;
    _bstr_t text(long index) const;

private:
    SAFEARRAY* m_array;
    long m_count = 0;
};

// The value converted to `type`; the conversion's failure raised.
_variant_t converted(const VARIANT& value, VARTYPE type);

// The value as an unsigned byte (VT_EMPTY gives 0); an overflow raised.
std::uint8_t convertedByte(const VARIANT& value);

// Whether the value holds a one-dimensional array of VARIANTs.
bool isVariantArray(const VARIANT& value);

// A caller's data array (VT_ARRAY | VT_VARIANT), read with its own bounds; a VT_EMPTY element is
// a hole.
class DataView {
public:
    // The value must pass isVariantArray.
    explicit DataView(const VARIANT& value);
    explicit DataView(SAFEARRAY* array);
    ~DataView();
    DataView(const DataView&) = delete;
    DataView& operator=(const DataView&) = delete;

    long lowerBound() const { return m_lower; }
    long count() const { return m_count; }
    // The element at `index` counted from the first one.
    const VARIANT& at(long index) const;
    bool isHole(long index) const { return V_VT(&at(index)) == VT_EMPTY; }
    // The low byte of the element's value; a hole gives 0.
    std::uint8_t lowByte(long index) const;

private:
    SAFEARRAY* m_array;
    long m_lower = 0;
    long m_count = 0;
};

// A new array of `count` VT_EMPTY VARIANTs from `lowerBound` on, destroyed unless released.
class NewData {
public:
    NewData(unsigned long count, long lowerBound);
    ~NewData();
    NewData(const NewData&) = delete;
    NewData& operator=(const NewData&) = delete;

    // The element at `index` counted from the first one.
    VARIANT& at(unsigned long index);
    void setByte(unsigned long index, std::uint8_t value);
    SAFEARRAY* get() const { return m_array; }
    SAFEARRAY* release();

private:
    SAFEARRAY* m_array;
    VARIANT* m_elements = nullptr;
};

// A results array of one element holding `data` (taken over) as VT_ARRAY | VT_VARIANT.
SAFEARRAY* resultsHolding(SAFEARRAY* data);

// The results of a read: with a file name, `data` is stored in a new
// "CKavrelHelper7.BufferAccessor" (its lower bound the image's start address) and saved under
// that name, and the results are empty; else the results hold the data. `data` is taken over.
void deliverRead(SAFEARRAY* data, const _bstr_t& fileName, bool toFile, SAFEARRAY** results);

// A board request: element 0 the command byte (VT_I4), then one VARIANT per byte on the wire.
class Request {
public:
    explicit Request(std::uint8_t command, VARTYPE type = VT_I4);
    Request& byte(std::uint8_t value);
    // The `count` low bytes of the value, most significant first.
    Request& bigEndian(std::uint32_t value, int count);
    // A value of the given type (VT_UI1, VT_I1, VT_I4) holding the byte.
    Request& typed(VARTYPE type, std::uint8_t value);
    // A copy of the caller's element, unconverted.
    Request& element(const VARIANT& value);
    size_t size() const { return m_elements.size(); }
    std::uint8_t commandByte() const { return m_command; }
    // A new array of the elements, owned by the caller.
    SAFEARRAY* make() const;

private:
    std::vector<_variant_t> m_elements;
    std::uint8_t m_command;
};

// The reply of a board request, destroyed with the holder; its elements read through their low
// byte.
class Reply {
public:
    explicit Reply(SAFEARRAY* reply);
    ~Reply();
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;

    long count() const { return m_count; }
    const VARIANT& at(long index) const;
    std::uint8_t lowByte(long index) const;

private:
    SAFEARRAY* m_array;
    long m_count = 0;
};

// The transaction a command runs in; a null one is "Invalid parameter.".
void requireTransaction(IKV_Transaction* transaction);
void setProgress(IKV_Transaction* transaction, double progress);
void setName(IKV_Transaction* transaction, const wchar_t* name);
// Names the transaction only when it has no name yet, so an outer operation's name stays.
void nameIfUnnamed(IKV_Transaction* transaction, const wchar_t* name);

} // namespace CKavrel::memory
