/*
 * Keeps run-time records of classes, so that code can ask what kind an object is or create one
 * from a class name. Each record reaches its base through a function pointer, and kind tests
 * follow that chain upward. Static AFX_CLASSINIT objects add their record to a registry when they
 * are constructed and remove it when they are destroyed; lookup by name depends on that
 * registration.
 */
#include "Registry.h"

#include <new>

// Schema 0xFFFF marks the class as not serializable. The two null pointers mean no factory and no
// base, which is what ends the walk in IsDerivedFrom.
const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr};
static const AFX_CLASSINIT _afx_init_CObject(CObject::GetThisClass());

CObject::CObject() = default;
CObject::~CObject() = default;

CRuntimeClass* PASCAL CObject::GetThisClass() { return const_cast<CRuntimeClass*>(&classCObject); }
CRuntimeClass* CObject::GetRuntimeClass() const { return GetThisClass(); }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }
BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext&) const {}

CObject* CRuntimeClass::CreateObject() const
{
    if (!m_pfnCreateObject)
        return nullptr;
    try
    {
        return m_pfnCreateObject();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    catch (CException* e)
    {
        // An MFC exception caught by pointer belongs to the handler, so it is deleted before the
        // failure is reported as null.
        e->Delete();
        return nullptr;
    }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // The walk starts at the class itself, so a class counts as derived from itself. A null
    // argument matches nothing and gives FALSE.
    for (const CRuntimeClass* cls = this; cls; cls = cls->m_pfnGetBaseClass ? cls->m_pfnGetBaseClass() : nullptr)
        if (cls == pBaseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    using namespace mfc_internal;
    std::lock_guard<std::recursive_mutex> guard(registryLock());
    // The first match wins: a class of the module hides one of the same name in a library or in
    // the layer.
    const AFX_MODULE_STATE* state = AfxGetModuleState();
    // The state's own module, its libraries in the order they joined, then the layer itself.
    if (CRuntimeClass* cls = findClass(state->m_hCurrentInstanceHandle, lpszClassName))
        return cls;
    for (const CDynLinkLibrary* lib = state->m_pFirstLibrary; lib; lib = lib->m_pNextDLL)
        if (CRuntimeClass* cls = findClass(lib->m_hModule, lpszClassName))
            return cls;
    return findClass(layerModule(), lpszClassName);
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    const CRuntimeClass* cls = FromName(lpszClassName);
    return cls ? cls->CreateObject() : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(pNewClass) { mfc_internal::addClass(pNewClass); }
AFX_CLASSINIT::~AFX_CLASSINIT() { mfc_internal::removeClass(m_pClass); }
