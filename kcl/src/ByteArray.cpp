/*
 * Copies bytes into a SAFEARRAY holding one VARIANT per byte, and from such an array back into a
 * new buffer or the caller's memory.
 */
#include "kcl/ByteArray.h"

#include "kcl/VariantArray.h"

namespace kcl {

SAFEARRAY* toSafeArray(const unsigned char* bytes, int length)
{
    try {
        detail::NewVariantArray array(length);
        VARIANT* elements = array.elements();
        for (int i = 0; i < length; ++i) {
            V_VT(&elements[i]) = VT_UI1;
            V_UI1(&elements[i]) = bytes[i];
        }
        return array.release();
    } catch (const _com_error&) {
        // A COM error while the array is built becomes a null result, so callers must test for it.
        return nullptr;
    }
}

ztk::auto_ptr<ztk::buffer> toBuffer(SAFEARRAY* array)
{
    detail::VariantArrayReader reader(array);
    ztk::auto_ptr<ztk::buffer> bytes(new ztk::buffer(static_cast<unsigned long>(reader.count()), 0));
    for (long i = 0; i < reader.count(); ++i)
        (*bytes)[i] = detail::toByte(reader.at(i));
    return bytes;
}

// No length is passed: destination must have room for one byte per array element.
void copyFromSafeArray(SAFEARRAY* array, unsigned char* destination)
{
    detail::VariantArrayReader reader(array);
    for (long i = 0; i < reader.count(); ++i)
        destination[i] = detail::toByte(reader.at(i));
}

} // namespace kcl
