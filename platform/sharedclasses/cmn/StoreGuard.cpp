/*
 * Runs a memory copy or fill so that a fault inside its destination yields false instead of ending
 * the process. guarded() keeps a frame on its stack with the address range and a captured context,
 * and publishes it in a thread-local slot. onStoreFault() runs on the faulting thread, finds the
 * frame there, marks it and resumes the captured context.
 */
#include "cmn/StoreGuard.h"

#include <cstdint>
#include <cstring>

namespace cmn::detail {

namespace {

struct GuardFrame {
    CONTEXT resume;
    uintptr_t begin;
    uintptr_t end;
    // Volatile because the handler changes it outside the normal flow, and the test after the
    // capture must read it from memory on both passes.
    volatile LONG faulted;
};

// Plain Win32 TLS: the handler reads it while a fault is being dispatched.
DWORD frameSlot()
{
    static const DWORD slot = TlsAlloc();
    return slot;
}

LONG CALLBACK onStoreFault(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (record->ExceptionCode != EXCEPTION_IN_PAGE_ERROR &&
        record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
        return EXCEPTION_CONTINUE_SEARCH;
    auto* frame = static_cast<GuardFrame*>(TlsGetValue(frameSlot()));
    if (!frame || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    const uintptr_t address = record->ExceptionInformation[1];
    // The end is exclusive. A fault on a source address outside the range is not claimed and goes
    // on to the next handler.
    if (address < frame->begin || address >= frame->end)
        return EXCEPTION_CONTINUE_SEARCH;
    frame->faulted = 1;
    *info->ContextRecord = frame->resume;
    return EXCEPTION_CONTINUE_EXECUTION;
}

template <typename Store>
bool guarded(void* destination, size_t bytes, Store store)
{
    if (bytes == 0)
        return true;
    GuardFrame frame;
    frame.begin = reinterpret_cast<uintptr_t>(destination);
    frame.end = frame.begin + bytes;
    frame.faulted = 0;
    // Put back on the normal and the resumed path alike, so the slot never keeps a pointer to a
    // frame that has gone.
    void* outer = TlsGetValue(frameSlot());
    TlsSetValue(frameSlot(), &frame);
    // Returns a second time, with faulted set, when the handler resumes this context.
    RtlCaptureContext(&frame.resume);
    if (!frame.faulted)
        store();
    TlsSetValue(frameSlot(), outer);
    return !frame.faulted;
}

} // namespace

StoreGuardHandler::StoreGuardHandler()
    : m_handle(AddVectoredExceptionHandler(1, onStoreFault))
{
    // Allocates the slot now rather than in the middle of a fault.
    frameSlot();
}

StoreGuardHandler::~StoreGuardHandler()
{
    if (m_handle)
        RemoveVectoredExceptionHandler(m_handle);
}

bool guardedCopy(void* destination, const void* source, size_t bytes)
{
    return guarded(destination, bytes, [=] { std::memcpy(destination, source, bytes); });
}

bool guardedFill(void* destination, unsigned char value, size_t bytes)
{
    return guarded(destination, bytes, [=] { std::memset(destination, value, bytes); });
}

} // namespace cmn::detail
