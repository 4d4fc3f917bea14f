#pragma once

#include <afx/AfxApi.h>

// Run-time class information: name, size, schema, creation function and base class. Every
// class object of a module is listed with the module that holds it, so a class is found by
// name through the module state's chain of libraries.
struct AFX_API CRuntimeClass
{
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                            // 0xFFFF: not serializable
    CObject* (PASCAL* m_pfnCreateObject)();    // null: not creatable
    CRuntimeClass* (PASCAL* m_pfnGetBaseClass)();  // null: the root class

    // A new object of the class, or null when the class is not creatable or memory runs out.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // The class of that name among those the current module state reaches, or null.
    static CRuntimeClass* PASCAL FromName(LPCSTR lpszClassName);
    static CObject* PASCAL CreateObject(LPCSTR lpszClassName);
};

// Lists a class object with the module that holds it for the module's lifetime.
struct AFX_API AFX_CLASSINIT
{
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
    ~AFX_CLASSINIT();
    AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
    AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;

private:
    CRuntimeClass* m_pClass;
};

#define VERSIONABLE_SCHEMA (0x80000000)

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                        \
public:                                                    \
    static const CRuntimeClass class##class_name;          \
    static CRuntimeClass* PASCAL GetThisClass();           \
    virtual CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* PASCAL CreateObject();

// Reads the next object of an archive, refused unless it is of the class given.
AFX_API CObject* AFXAPI AfxReadArchiveObject(CArchive& ar, const CRuntimeClass* pClassRequested);

// A serializable class also reads its pointers from an archive by its own class: ar >> pObject.
#define DECLARE_SERIAL(class_name)                                                   \
    DECLARE_DYNCREATE(class_name)                                                    \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb)                      \
    {                                                                                \
        pOb = static_cast<class_name*>(AfxReadArchiveObject(ar, RUNTIME_CLASS(class_name))); \
        return ar;                                                                   \
    }

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                 \
    const CRuntimeClass class_name::class##class_name = {                                    \
        #class_name, sizeof(class class_name), wSchema, pfnNew, &base_class_name::GetThisClass}; \
    CRuntimeClass* PASCAL class_name::GetThisClass()                                         \
    {                                                                                        \
        return const_cast<CRuntimeClass*>(&class_name::class##class_name);                   \
    }                                                                                        \
    CRuntimeClass* class_name::GetRuntimeClass() const { return class_name::GetThisClass(); } \
    static const AFX_CLASSINIT _afx_init_##class_name(class_name::GetThisClass());

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                      \
    CObject* PASCAL class_name::CreateObject() { return new class_name; }     \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                \
    CObject* PASCAL class_name::CreateObject() { return new class_name; }     \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)

// The root of the class tree.
class AFX_API CObject
{
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const;

    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& dc) const;

    static const CRuntimeClass classCObject;
    static CRuntimeClass* PASCAL GetThisClass();

protected:
    CObject();

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};
