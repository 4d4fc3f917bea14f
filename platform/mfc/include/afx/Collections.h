/*
 * Pointer, string, byte and value arrays built on one std::vector wrapper with signed indexes.
 * AfxVectorArray holds the data and does the bounds checks, and the classes below combine it with
 * CObject so that they can be used as framework objects. Element access and removal throw
 * std::out_of_range for a bad index, while SetAtGrow and the InsertAt methods grow the array when
 * the index lies past the end. A change of size may move the elements, so pointers and references
 * into the array last only until then.
 */
#pragma once

#include <afx/String.h>
#include <afx/Object.h>
#include <stdexcept>
#include <vector>

// Arrays of object pointers and of strings (the element type's own CArray behaviour).
template <class TYPE>
class AfxVectorArray
{
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    // The last valid index, or -1 for an empty array, so a loop up to it runs zero times.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // Added elements are value-initialized: null pointers, zeros or empty strings. The growth hint
    // is ignored because the vector chooses its own capacity.
    void SetSize(INT_PTR nNewSize, INT_PTR /*nGrowBy*/ = -1) { m_data.resize(static_cast<size_t>(nNewSize)); }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_data.at(static_cast<size_t>(nIndex)); }
    void SetAt(INT_PTR nIndex, const TYPE& newElement) { m_data.at(static_cast<size_t>(nIndex)) = newElement; }
    // A negative index becomes a huge size_t in the cast, so at() rejects it as well.
    TYPE& ElementAt(INT_PTR nIndex) { return m_data.at(static_cast<size_t>(nIndex)); }
    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

    // Setting index 5 in an array of 2 grows it to 6 and leaves elements 2 to 4 at their default
    // value.
    void SetAtGrow(INT_PTR nIndex, const TYPE& newElement)
    {
        if (nIndex >= GetSize())
            SetSize(nIndex + 1);
        SetAt(nIndex, newElement);
    }
    INT_PTR Add(const TYPE& newElement) { m_data.push_back(newElement); return GetUpperBound(); }
    void InsertAt(INT_PTR nIndex, const TYPE& newElement, INT_PTR nCount = 1)
    {
        if (nIndex > GetSize())
            SetSize(nIndex);
        m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), newElement);
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        // Must come before erase, which does no range check of its own.
        checkRange(nIndex, nCount);
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

protected:
    void checkRange(INT_PTR nIndex, INT_PTR nCount) const
    {
        // With 5 elements, index 3 and count 2 pass (3 + 2 = 5), while count 3 throws.
        if (nIndex < 0 || nCount < 0 || nIndex + nCount > GetSize())
            throw std::out_of_range("array index out of range");
    }
    std::vector<TYPE> m_data;
};

// Holds plain pointers: removing an element or destroying the array does not delete the object.
class AFX_API CObArray : public CObject, public AfxVectorArray<CObject*>
{
    DECLARE_SERIAL(CObArray)
public:
    CObArray() = default;
    // The count, then each element as an archived object (loading adds to the array).
    void Serialize(CArchive& ar) override;
};

class AFX_API CStringArray : public CObject, public AfxVectorArray<CString>
{
    DECLARE_SERIAL(CStringArray)
public:
    CStringArray() = default;
    // The count, then each string.
    void Serialize(CArchive& ar) override;
    // The base is named explicitly because these overloads hide its Add.
    INT_PTR Add(LPCSTR newElement) { return AfxVectorArray<CString>::Add(CString(newElement)); }
    INT_PTR Add(const CString& newElement) { return AfxVectorArray<CString>::Add(newElement); }
};

// Bytes (posted data of a navigation).
class CByteArray : public CObject, public AfxVectorArray<BYTE>
{
};

// A value array with the element types of the template.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject, public AfxVectorArray<TYPE>
{
public:
    CArray() = default;
    // Returns the index of the first appended element: 3 when the array held 3 before.
    INT_PTR Append(const CArray& src)
    {
        INT_PTR old = this->GetSize();
        this->m_data.insert(this->m_data.end(), src.m_data.begin(), src.m_data.end());
        return old;
    }
    void Copy(const CArray& src)
    {
        if (this != &src)
            this->m_data = src.m_data;
    }
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
    {
        if (nStartIndex > this->GetSize())
            this->SetSize(nStartIndex);
        // The temporary copy lets an array be inserted into itself, since vector::insert may not
        // read from the range it is changing.
        std::vector<TYPE> copy = pNewArray->m_data;
        this->m_data.insert(this->m_data.begin() + nStartIndex, copy.begin(), copy.end());
    }
    using AfxVectorArray<TYPE>::InsertAt;
};
