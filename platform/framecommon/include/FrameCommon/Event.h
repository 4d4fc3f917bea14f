#pragma once

#include <windows.h>
#include <comdef.h>

#include "FrameCommon/FrameCommonExport.h"
#include "Zcm/Interface.h"
#include "kcl/GIT_Ptr.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"

namespace FrameCommon {

using UnknownPtr = _com_ptr_t<_com_IIID<IUnknown, &IID_IUnknown>>;

// What an event is about; the shell's events carry none or a component.
class FRAMECOMMON_API EventTarget : public ztk::ref_obj {
public:
    ~EventTarget() override;
};

// A COM object kept in the process's global interface table, readable on any thread.
class FRAMECOMMON_API GITObject {
public:
    // A null object gives an empty holder.
    explicit GITObject(IUnknown* object);
    virtual ~GITObject();

    const kcl::GIT_Ptr<IUnknown>& getGIT() const { return m_object; }
    // The object for the calling apartment; null when empty or when the table cannot give it.
    UnknownPtr getObject() const;

private:
    kcl::GIT_Ptr<IUnknown> m_object;
};

// An event about a COM object (the shell's events 5 and 6: a component).
class FRAMECOMMON_API EventTargetGIT : public EventTarget, public GITObject {
public:
    explicit EventTargetGIT(IUnknown* object);
    ~EventTargetGIT() override;
};

// A shell event: a 32-bit type and an optional counted target.
class FRAMECOMMON_API Event : public ztk::ref_obj {
public:
    static constexpr unsigned long ProjectLoaded = 1;
    // Fired at the first idle moment and whenever the shell project drops its project.
    static constexpr unsigned long ProjectReleased = 2;
    static constexpr unsigned long ProjectDisconnected = 3;
    static constexpr unsigned long ProjectConnected = 4;
    // 5 and 6 carry the component as an EventTargetGIT.
    static constexpr unsigned long ComponentAdded = 5;
    static constexpr unsigned long ComponentRemoved = 6;
    static constexpr unsigned long RecentDocumentsChanged = 10;
    static constexpr unsigned long AppSettingsChanged = 11;

    explicit Event(unsigned long type, ztk::auto_ptr<EventTarget> target = {});
    ~Event() override;

    unsigned long getType() const { return m_type; }
    // May be empty.
    ztk::auto_ptr<EventTarget> getTarget() const { return m_target; }

private:
    unsigned long m_type;
    ztk::auto_ptr<EventTarget> m_target;
};

// Interface 0xA557F529, served by the shell: delivers an event to every component's handler.
class FRAMECOMMON_API IEventNotifier : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 0xA557F529;
    ~IEventNotifier() override;

    virtual void fireEvent(ztk::auto_ptr<Event> event) = 0;
};

// Interface 0xAC05BA77, served by any component that wants the shell's events.
class FRAMECOMMON_API IEventHandler : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 0xAC05BA77;
    ~IEventHandler() override;

    virtual void onEvent(ztk::auto_ptr<Event> event) = 0;
};

} // namespace FrameCommon
