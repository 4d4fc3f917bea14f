/*
 * Anchors the event classes here: a GIT target reads its COM object back from its table entry, and
 * an event shares ownership of its target.
 */
#include "FrameCommon/Event.h"

namespace FrameCommon {

EventTarget::~EventTarget() = default;

GITObject::GITObject(IUnknown* object) : m_object(object) {}

GITObject::~GITObject() = default;

// With false the pointer adopts the reference, without another AddRef.
UnknownPtr GITObject::getObject() const { return UnknownPtr(m_object.get(), false); }

EventTargetGIT::EventTargetGIT(IUnknown* object) : GITObject(object) {}

EventTargetGIT::~EventTargetGIT() = default;

Event::Event(unsigned long type, ztk::auto_ptr<EventTarget> target) : m_type(type), m_target(std::move(target)) {}

Event::~Event() = default;

IEventNotifier::~IEventNotifier() = default;

IEventHandler::~IEventHandler() = default;

} // namespace FrameCommon
