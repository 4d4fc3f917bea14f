/*
 * Stores and loads the object and string arrays as a count followed by that many elements in index
 * order. Loading appends through Add, so elements already in the array stay ahead of the loaded
 * ones.
 */
#include <afx.h>

IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)

void CObArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<DWORD_PTR>(GetSize()));
        for (CObject* element : m_data)
            ar.WriteObject(element);
        return;
    }
    // Every element takes at least its two-byte tag: a count beyond the bytes left is refused
    // before anything is made.
    DWORD_PTR count = ar.ReadCount();
    if (count > ar.GetBytesLeft() / 2)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    for (DWORD_PTR i = 0; i < count; ++i)
        Add(ar.ReadObject(RUNTIME_CLASS(CObject)));
}

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<DWORD_PTR>(GetSize()));
        for (const CString& element : m_data)
            ar << element;
        return;
    }
    DWORD_PTR count = ar.ReadCount();
    // An archived string takes at least one byte, for its length, so a count above the bytes left
    // is refused before the loop grows the array.
    if (count > ar.GetBytesLeft())
        AfxThrowArchiveException(CArchiveException::endOfFile);
    for (DWORD_PTR i = 0; i < count; ++i)
    {
        CString element;
        ar >> element;
        Add(element);
    }
}
