// Values of the LED/backlight tests: register database objects, arrays of numbers and back.
#pragma once

#include "CKavrel7Pointers.h"

#include <kcl/VariantArray.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace ledbltest {

// A register "reg" of that address and size; "LEDBL_General" when general.
inline IKV_DatabaseObjectPtr newRegister(unsigned address, int bitSize, bool general = false)
{
    IKV_MutableDatabaseObjectPtr object;
    object.CreateInstance(L"CKavrelDatabase7.MutableDatabaseObject");
    EXPECT_TRUE(object != nullptr);
    object->SetUid(_bstr_t(L"reg"));
    object->SetProperty(_bstr_t(L"ObjectType"), _bstr_t(L"Register"));
    object->SetProperty(_bstr_t(L"Address"), _bstr_t(std::to_wstring(address).c_str()));
    object->SetProperty(_bstr_t(L"BitSize"), _bstr_t(std::to_wstring(bitSize).c_str()));
    if (general)
        object->SetProperty(_bstr_t(L"LEDBL_General"), _bstr_t(L""));
    return IKV_DatabaseObjectPtr(object);
}

// The array's elements as numbers; the array is destroyed.
inline std::vector<long> numbers(SAFEARRAY* array)
{
    std::vector<long> values;
    if (!array)
        return values;
    {
        const kcl::detail::VariantArrayReader reader(array);
        for (long i = 0; i < reader.count(); ++i)
            values.push_back(static_cast<long>(_variant_t(reader.at(i))));
    }
    SafeArrayDestroy(array);
    return values;
}

// An array of VT_I4 values.
inline SAFEARRAY* valueArray(std::initializer_list<long> values)
{
    kcl::detail::NewVariantArray array(static_cast<long>(values.size()));
    long i = 0;
    for (long value : values)
        array.elements()[i++] = _variant_t(value).Detach();
    return array.release();
}

} // namespace ledbltest
