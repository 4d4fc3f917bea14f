#include "FrameCommon/Event.h"

namespace FrameCommon {

EventTarget::~EventTarget() = default;

EventTargetGIT::EventTargetGIT(IUnknown* object) : m_object(object) {}

EventTargetGIT::~EventTargetGIT() = default;

UnknownPtr EventTargetGIT::getObject() const { return UnknownPtr(m_object.get(), false); }

Event::Event(unsigned long type, ztk::auto_ptr<EventTarget> target) : m_type(type), m_target(std::move(target)) {}

Event::~Event() = default;

IEventNotifier::~IEventNotifier() = default;

IEventHandler::~IEventHandler() = default;

} // namespace FrameCommon
