#pragma once

#include <afx/Object.h>
#include <afx/MessageMap.h>
#include <afx/ModuleState.h>
#include <cstddef>

// What a handler query returns: the target that would handle the command and its handler.
struct AFX_CMDHANDLERINFO
{
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

// Interface maps: COM interfaces implemented by nested parts of a command target, which
// delegate their reference count and QueryInterface to the owner.
struct AFX_INTERFACEMAP_ENTRY
{
    const IID* piid;                      // null ends the map
    IUnknown* (*pfnGetPart)(CCmdTarget*); // the part of the owner that implements it
};

struct AFX_INTERFACEMAP
{
    const AFX_INTERFACEMAP* (PASCAL* pfnGetBaseMap)();
    const AFX_INTERFACEMAP_ENTRY* pEntry;
};

// Base of everything that takes commands: message-map lookup and dispatch, and the
// reference count behind interface maps.
class AFX_API CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Looks for a handler of the command in this target's map and its bases' maps and calls
    // it. nCode: CN_COMMAND, CN_UPDATE_COMMAND_UI (pExtra: the CCmdUI), or
    // MAKELONG(notification code, message) for control notifications (pExtra: AFX_NOTIFY* for
    // WM_NOTIFY). With pHandlerInfo, only reports the handler and calls nothing.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The interface an interface map gives for the IID (not counted), or null.
    LPUNKNOWN GetInterface(const void* iid);
    LPUNKNOWN GetControllingUnknown();

    DWORD InternalAddRef();
    DWORD InternalRelease();
    DWORD InternalQueryInterface(const void* iid, LPVOID* ppvObj);
    DWORD ExternalAddRef() { return InternalAddRef(); }
    DWORD ExternalRelease() { return InternalRelease(); }
    DWORD ExternalQueryInterface(const void* iid, LPVOID* ppvObj) { return InternalQueryInterface(iid, ppvObj); }

    // Called when the last reference goes; deletes the object.
    virtual void OnFinalRelease();

    // The count starts at 1, the reference of whoever made the object.
    LONG m_dwRef;

protected:
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_INTERFACEMAP* PASCAL GetThisInterfaceMap();
    virtual const AFX_INTERFACEMAP* GetInterfaceMap() const;

private:
    // Calls one matched entry; FALSE asks the routing to go on (_EX handlers, ContinueRouting).
    BOOL dispatch(const AFX_MSGMAP_ENTRY& entry, UINT nID, void* pExtra);
};

#define DECLARE_INTERFACE_MAP()                                      \
protected:                                                           \
    static const AFX_INTERFACEMAP* PASCAL GetThisInterfaceMap();     \
    const AFX_INTERFACEMAP* GetInterfaceMap() const override;

#define BEGIN_INTERFACE_MAP(theClass, theBase)                                               \
    const AFX_INTERFACEMAP* theClass::GetInterfaceMap() const { return GetThisInterfaceMap(); } \
    const AFX_INTERFACEMAP* PASCAL theClass::GetThisInterfaceMap()                           \
    {                                                                                        \
        typedef theClass ThisClass;                                                          \
        typedef theBase TheBaseClass;                                                        \
        static const AFX_INTERFACEMAP_ENTRY _interfaceEntries[] = {

#define INTERFACE_PART(theClass, iid, localClass)                                            \
    {&iid, [](CCmdTarget* pTarget) -> IUnknown* {                                            \
         return static_cast<IUnknown*>(&static_cast<ThisClass*>(pTarget)->m_x##localClass); }},

#define END_INTERFACE_MAP()                                                                  \
            {nullptr, nullptr}};                                                             \
        static const AFX_INTERFACEMAP _interfaceMap = {&TheBaseClass::GetThisInterfaceMap, &_interfaceEntries[0]}; \
        return &_interfaceMap;                                                               \
    }

// A nested part X<localClass> implementing baseClass; its IUnknown methods are written with
// METHOD_PROLOGUE and usually delegate to the owner's External... methods.
#define BEGIN_INTERFACE_PART(localClass, baseClass)                                          \
    class X##localClass : public baseClass                                                   \
    {                                                                                        \
    public:                                                                                  \
        STDMETHOD_(ULONG, AddRef)() override;                                                \
        STDMETHOD_(ULONG, Release)() override;                                               \
        STDMETHOD(QueryInterface)(REFIID iid, LPVOID* ppvObj) override;

#define END_INTERFACE_PART(localClass) \
    } m_x##localClass;                 \
    friend class X##localClass;

// Inside a part's method: pThis is the owner object.
#define METHOD_PROLOGUE(theClass, localClass)                                                \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")   \
    theClass* pThis = reinterpret_cast<theClass*>(reinterpret_cast<BYTE*>(this) -              \
                                                  offsetof(theClass, m_x##localClass));        \
    _Pragma("GCC diagnostic pop") (void)pThis;
#define METHOD_PROLOGUE_EX(theClass, localClass) METHOD_PROLOGUE(theClass, localClass)
#define METHOD_PROLOGUE_EX_(theClass, localClass) METHOD_PROLOGUE(theClass, localClass)
