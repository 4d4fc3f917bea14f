#pragma once

#include <atomic>

#include "ztk/auto_ptr.h"
#include "ztk/kernel_obj.h"
#include "ztk/logger.h"

namespace ztk {

// Named worker thread: derive, implement run, call start. The object keeps itself alive
// (one reference) while its thread runs, so the owner may let it go after start.
class ZTK_API thread_obj : public kernel_obj {
public:
    thread_obj(auto_ptr<logger> logger, const string& name);
    // Neither waits for nor stops the thread.
    ~thread_obj() override;

    virtual void start();
    // Waits without limit until the thread has ended.
    void wait();
    bool terminate(unsigned long exit_code);
    long get_priority();
    bool set_priority(long priority);
    // Both return the previous suspend count, 0xFFFFFFFF on failure.
    unsigned long suspend();
    unsigned long resume();

    bool is_started() const { return m_started; }
    unsigned long get_id() const { return m_id; }

protected:
    virtual unsigned int run() = 0;

    // Creates the running thread; entry receives this object.
    void create_thread(unsigned(__stdcall* entry)(void*));
    // Runs the body with the started, failure and finished reports; nothing escapes it.
    unsigned int run_reported();
    void require_thread(const char* caller) const;

private:
    static unsigned __stdcall proc(void* self);

    auto_ptr<logger> m_logger;
    std::atomic<unsigned long> m_id{0};
    std::atomic<bool> m_started{false};
};

// A thread whose owner keeps it alive, with a wait that keeps the caller's window messages moving.
class ZTK_API thread_obj_ex : public thread_obj {
public:
    thread_obj_ex(auto_ptr<logger> logger, const string& name);
    ~thread_obj_ex() override;

    // Takes no reference: the owner must keep the object until the thread has ended.
    void start() override;
    // Waits for the thread while dispatching the calling thread's messages.
    virtual void wait_msg_loop();

private:
    static unsigned __stdcall proc_ex(void* self);
};

} // namespace ztk
