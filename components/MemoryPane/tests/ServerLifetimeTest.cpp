// CKavrel.exe is free again once a client that listed a chip's memory commands let them go: the
// project, its component and the accessor reached through proxies kept in the Global Interface
// Table, as the GUI shell and its task panel keep them.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "BoardMemory.h"
#include "ClassFactory.h"
#include "ServerTestSupport.h"

#include "kcl/GIT_Ptr.h"
#include "kcl/ScopedCoInitialize.h"
#include "kcl/VariantArray.h"

namespace {

// The module's listing loads its icon through the MFC resource handle.
CWinApp theApp("MemoryPaneBoardTest");

using ArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

std::vector<IKV_ElectronicComponentPtr> componentsOf(IKV_Project* project)
{
    const ArrayHolder filter(kcl::detail::NewVariantArray(0).release());
    SAFEARRAY* found = nullptr;
    EXPECT_EQ(project->FindElectronicComponents(filter.get(), &found), S_OK);
    const ArrayHolder held(found);
    std::vector<IKV_ElectronicComponentPtr> components;
    const kcl::detail::VariantArrayReader reader(found);
    for (long i = 0; i < reader.count(); ++i)
        components.emplace_back(_variant_t(reader.at(i)));
    return components;
}

bool serverLeaves(DWORD timeoutMs)
{
    const HANDLE server = servertest::openNewestServer();
    if (!server)
        return true;
    const bool left = WaitForSingleObject(server, timeoutMs) == WAIT_OBJECT_0;
    CloseHandle(server);
    return left;
}

} // namespace

TEST(MemoryPaneServerLifetime, ServerLeavesAfterItsMemoryCommandsWereListedAndReleased)
{
    const kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    {
        memorytest::BoardMemory board;
        IKV_ProjectPtr direct;
        ASSERT_EQ(IKV_ProjectObjectPtr(board.accessor())->get_Project(&direct), S_OK);
        const kcl::GIT_Ptr<IKV_Project> kept(direct.GetInterfacePtr());
        direct = nullptr;
        MemoryPane::ImpClassFactory factory;
        const ztk::auto_ptr<Zcm::Interface> answer = factory.createInterface(FrameCommon::IComponentCommandHandler::ID);
        auto* handler = dynamic_cast<FrameCommon::IComponentCommandHandler*>(answer.get());
        ASSERT_TRUE(handler);
        std::vector<std::string> texts;
        for (int round = 0; round < 2; ++round) {
            const IKV_ProjectPtr project(kept.get(), false);
            ASSERT_TRUE(project);
            for (const IKV_ElectronicComponentPtr& component : componentsOf(project)) {
                const ztk::auto_ptr<FrameCommon::CommandTargetGIT> target(new FrameCommon::CommandTargetGIT(component));
                FrameCommon::CommandDescriptors commands;
                handler->listCommands(target, commands);
                for (const auto& command : commands)
                    texts.push_back(command->getText().c_str());
            }
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"Memory (0x0-0x100000)", "Memory (0x0-0x100000)"}));
    }
    EXPECT_TRUE(serverLeaves(30000)) << "CKavrel.exe is still held";
}
