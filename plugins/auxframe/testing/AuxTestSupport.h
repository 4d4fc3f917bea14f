// For the tests of the AUX plug-ins: the control entry of a graphics-vendor stand-in loaded in
// the test's process, the memory exports, and a logger that keeps the lines it receives.
#pragma once

#include "PluginLibrary.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvp_test {

class StandInControl {
public:
    explicit StandInControl(const wchar_t* library) : m_module(LoadLibraryW(library))
    {
        if (m_module == nullptr)
            throw std::runtime_error("stand-in library not found");
        m_control = reinterpret_cast<Control>(reinterpret_cast<void*>(GetProcAddress(m_module, "BoardSim_Control")));
        if (m_control == nullptr)
            throw std::runtime_error("stand-in without BoardSim_Control");
    }
    ~StandInControl() { FreeLibrary(m_module); }
    StandInControl(const StandInControl&) = delete;
    StandInControl& operator=(const StandInControl&) = delete;

    // The reply line: "ok", "ok <data>" or "error <reason>".
    std::string operator()(const std::string& command) const
    {
        char reply[8192];
        return m_control(command.c_str(), reply, sizeof reply) >= 0 ? reply : "error reply too long";
    }

private:
    using Control = int(WINAPI*)(const char*, char*, int);
    HMODULE m_module;
    Control m_control;
};

struct MemoryExports {
    explicit MemoryExports(const PluginLibrary& library)
        : Write(library.function<KVP_MemoryWriteFunction>("KVP_MemoryWrite")),
          Read(library.function<KVP_MemoryReadFunction>("KVP_MemoryRead")) {}
    KVP_MemoryWriteFunction Write;
    KVP_MemoryReadFunction Read;
};

// The lines a plug-in logged through a standard-output logger set with `install`.
class LogLines {
public:
    static void install(const PluginLibrary& library)
    {
        library.function<KVP_SetLoggerFunction>("KVP_SetStdOutLogger")(&LogLines::receive, 12345);
    }
    static std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> hold(lock());
        std::vector<std::string> taken;
        taken.swap(lines());
        return taken;
    }
    static intptr_t lastContext() { return context(); }

private:
    static void receive(intptr_t contextValue, const char* text)
    {
        std::lock_guard<std::mutex> hold(lock());
        context() = contextValue;
        lines().push_back(text);
    }
    static std::mutex& lock()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> l;
        return l;
    }
    static intptr_t& context()
    {
        static intptr_t c = -1;
        return c;
    }
};

// The fixture of an AUX plug-in's tests: the plug-in loaded as the server loads it and its
// vendor stand-in, shared by the tests of one fixture class; each test starts from a reset
// board and an initialised plug-in.
template <class Fixture>
class AuxPluginTest : public testing::Test {
protected:
    static void load(const wchar_t* plugin, const wchar_t* standIn)
    {
        s_library = std::make_unique<PluginLibrary>(plugin);
        s_kvp = std::make_unique<Kvp>(*s_library);
        s_memory = std::make_unique<MemoryExports>(*s_library);
        s_control = std::make_unique<StandInControl>(standIn);
        LogLines::install(*s_library);
    }
    static void TearDownTestSuite()
    {
        s_control.reset();
        s_memory.reset();
        s_kvp.reset();
        s_library.reset();
    }
    void SetUp() override
    {
        ASSERT_EQ("ok", control("reset"));
        ASSERT_EQ(0, kvp().initialize());
    }
    void TearDown() override { kvp().Finalize(); }

    static const Kvp& kvp() { return *s_kvp; }
    static const MemoryExports& memory() { return *s_memory; }
    static std::string control(const std::string& command) { return (*s_control)(command); }

    static int devices()
    {
        int count = -1;
        EXPECT_EQ(0, kvp().GetNumberOfDevices(&count));
        return count;
    }
    // A connected connection on the first device, after listing the devices.
    static int connected(int protocol, int address)
    {
        EXPECT_GE(devices(), 1);
        int handle = -1;
        EXPECT_EQ(0, kvp().AllocateConnection(0, protocol, &handle));
        EXPECT_EQ(0, kvp().SetProperty(handle, 0, L"I2CAddress", std::to_wstring(address).c_str()));
        EXPECT_EQ(0, kvp().Connect(handle));
        return handle;
    }

private:
    inline static std::unique_ptr<PluginLibrary> s_library;
    inline static std::unique_ptr<Kvp> s_kvp;
    inline static std::unique_ptr<MemoryExports> s_memory;
    inline static std::unique_ptr<StandInControl> s_control;
};

} // namespace kvp_test
