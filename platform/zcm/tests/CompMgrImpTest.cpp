#include "Zcm/Zcm.h"

#include "Zcm/NewInterface.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestInterfaces.h"

namespace {

std::string binFolder()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string folder(exe);
    return folder.substr(0, folder.find_last_of('\\'));
}

// A fresh folder holding copies of the fake modules under the names a test gives them.
class ModuleFolder {
public:
    ModuleFolder()
    {
        static unsigned int counter = 0;
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        char name[MAX_PATH];
        std::snprintf(name, sizeof(name), "%szcm-test-%lu-%u", base, GetCurrentProcessId(), ++counter);
        m_path = name;
        CreateDirectoryA(name, nullptr);
    }
    // Loaded modules stay mapped until the process ends, so their copies stay too (under the
    // temporary folder).
    ModuleFolder(const ModuleFolder&) = delete;
    ModuleFolder& operator=(const ModuleFolder&) = delete;

    const std::string& path() const { return m_path; }

    void copy(const char* built, const char* as) const
    {
        EXPECT_TRUE(CopyFileA((binFolder() + "\\" + built).c_str(), (m_path + "\\" + as).c_str(), FALSE)) << as;
    }
    void write(const char* as, const std::string& bytes) const
    {
        std::FILE* stream = std::fopen((m_path + "\\" + as).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
        std::fclose(stream);
    }

private:
    std::string m_path;
};

class Log : public ZcmTest::ILog {
public:
    explicit Log(std::vector<std::string>& lines) : m_lines(lines) {}
    void append(const std::string& line) override { m_lines.push_back(line); }

private:
    std::vector<std::string>& m_lines;
};

// The program's own factory: serves the log and nothing else (null for 3 and 6 included).
class AppFactory : public Zcm::ClassFactory {
public:
    std::vector<std::string> lines;
    unsigned long asked = 0;
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override
    {
        ++asked;
        return id == ZcmTest::ILog::ID ? new Log(lines) : nullptr;
    }
};

std::string nameOf(Zcm::ClassFactory& factory)
{
    const ztk::auto_ptr<Zcm::Interface> found = factory.createInterface(Zcm::IComponentInfo::ID);
    auto* info = dynamic_cast<Zcm::IComponentInfo*>(found.get());
    return info ? info->getName() : "-";
}

// A folder with two modules (named so that the file order differs from the build order), a
// library without the entry point, a file that is no library at all and a name that only a
// short-name search would match.
class CompMgrImpTest : public testing::Test {
protected:
    CompMgrImpTest()
    {
        m_folder.copy("zcmtest_beta.zcm", "b_second.zcm");
        m_folder.copy("zcmtest_alpha.zcm", "A_first.zcm");
        m_folder.copy("zcmtest_noexport.zcm", "c_noexport.zcm");
        m_folder.write("d_broken.zcm", "not a library");
        m_folder.copy("zcmtest_beta.zcm", "e_other.zcmx");
        CreateDirectoryA((m_folder.path() + "\\f_folder.zcm").c_str(), nullptr);
        m_manager->addFactory(m_app);
    }

    ModuleFolder m_folder;
    ztk::auto_ptr<AppFactory> m_app{new AppFactory};
    ztk::auto_ptr<Zcm::CompMgrImp> m_manager{new Zcm::CompMgrImp};
};

TEST_F(CompMgrImpTest, AWildcardLoadsTheModulesInFileNameOrderAndSkipsTheRest)
{
    EXPECT_EQ(m_manager->findComponents(m_folder.path(), "*.zcm"), 2u);
    ASSERT_EQ(m_manager->getComponentsNumber(), 3u);
    EXPECT_EQ(m_manager->getClassFactory(0).get(), m_app.get());
    EXPECT_EQ(nameOf(*m_manager->getClassFactory(1)), "-"); // alpha serves no interface 3
    EXPECT_EQ(nameOf(*m_manager->getClassFactory(2)), "beta");
    try {
        m_manager->getClassFactory(3);
        FAIL();
    } catch (const Zcm::Exception& e) {
        EXPECT_EQ(e.get_type(), Zcm::Exception::invalid_index);
    }
}

TEST_F(CompMgrImpTest, AFileNameLoadsThatOneModuleAndBadMasksLoadNothing)
{
    EXPECT_EQ(m_manager->findComponents(m_folder.path(), "b_second.zcm"), 1u);
    ASSERT_EQ(m_manager->getComponentsNumber(), 2u);
    EXPECT_EQ(nameOf(*m_manager->getClassFactory(1)), "beta");

    // An empty name (an unset "Component%d"), a missing file, path parts, the library without
    // the entry point and the broken file: nothing more is loaded.
    const std::string outside = "..\\" + m_folder.path().substr(m_folder.path().find_last_of('\\') + 1) +
                                "\\A_first.zcm";
    for (const std::string& mask : {std::string(), std::string("missing.zcm"), outside,
                                    m_folder.path() + "\\A_first.zcm", std::string("c_noexport.zcm"),
                                    std::string("d_broken.zcm"), std::string("f_folder.zcm")})
        EXPECT_EQ(m_manager->findComponents(m_folder.path(), mask), 0u) << mask;
    EXPECT_EQ(m_manager->findComponents(m_folder.path() + "\\missing", "*.zcm"), 0u);
    EXPECT_EQ(m_manager->getComponentsNumber(), 2u);
}

TEST_F(CompMgrImpTest, AModuleIsLoadedFromTheFolderNeverThroughTheSearchOrder)
{
    // The program's own folder, first in the search order, holds the real "zcmtest_beta.zcm";
    // the folder's file of that name is alpha's code.
    m_folder.copy("zcmtest_alpha.zcm", "zcmtest_beta.zcm");
    ASSERT_EQ(m_manager->findComponents(m_folder.path(), "zcmtest_beta.zcm"), 1u);
    const ztk::auto_ptr<Zcm::Interface> found = m_manager->getClassFactory(1)->createInterface(ZcmTest::IGreeter::ID);
    auto* greeter = dynamic_cast<ZcmTest::IGreeter*>(found.get());
    ASSERT_NE(greeter, nullptr);
    EXPECT_EQ(greeter->greet(), "hello from alpha");
}

TEST_F(CompMgrImpTest, CreateInterfaceTakesTheFirstFactoryThatServesTheId)
{
    m_manager->findComponents(m_folder.path(), "*.zcm");
    // 3: the program's factory and alpha answer null, beta serves it.
    const ztk::auto_ptr<Zcm::Interface> info = m_manager->createInterface(Zcm::IComponentInfo::ID);
    auto* componentInfo = dynamic_cast<Zcm::IComponentInfo*>(info.get());
    ASSERT_NE(componentInfo, nullptr);
    EXPECT_STREQ(componentInfo->getName(), "beta");
    EXPECT_EQ(componentInfo->getVersion().getValue(), 0x07040000ul);
    EXPECT_EQ(info->ref_count(), 1u);

    // 100: both modules serve it, alpha is first. Made in alpha, cast in the program.
    const ztk::auto_ptr<Zcm::Interface> greeter = m_manager->createInterface(ZcmTest::IGreeter::ID);
    auto* greeting = dynamic_cast<ZcmTest::IGreeter*>(greeter.get());
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->greet(), "hello from alpha");
    EXPECT_EQ(dynamic_cast<Zcm::IComponentInfo*>(greeter.get()), nullptr);

    EXPECT_TRUE(m_manager->createInterface(0x12345678).empty());
}

TEST_F(CompMgrImpTest, NotifyReachesEveryRecipientInLoadOrder)
{
    m_manager->findComponents(m_folder.path(), "*.zcm");
    // The modules' recipients cast the program's log (made in the program) in their own DLL.
    m_manager->notify(0x0FD92545, nullptr);
    m_manager->notify(7, "C:\\docs\\a.txt");
    const std::vector<std::string> expected = {"alpha 265889093 (null)", "beta 265889093 (null)",
                                               "alpha 7 C:\\docs\\a.txt", "beta 7 C:\\docs\\a.txt"};
    EXPECT_EQ(m_app->lines, expected);
}

TEST(CompMgrImpAloneTest, NotifyWithoutAnyRecipientThrowsComponentNotFound)
{
    const ztk::auto_ptr<Zcm::CompMgrImp> manager(new Zcm::CompMgrImp);
    const ztk::auto_ptr<AppFactory> app(new AppFactory);
    manager->addFactory(app);
    manager->addFactory(ztk::auto_ptr<Zcm::ClassFactory>());
    EXPECT_EQ(manager->getComponentsNumber(), 1u);
    try {
        manager->notify(0xCBFFFC41, "x");
        FAIL();
    } catch (const Zcm::Exception& e) {
        EXPECT_EQ(e.get_type(), 6u);
        EXPECT_NE(e.get_message().find("component not found"), std::string::npos) << e.get_message();
    }
    EXPECT_EQ(app->asked, 1u);
}

// Two implementations of one interface and one of another, told apart by their answers.
class LoudGreeter : public ZcmTest::IGreeter {
public:
    std::string greet() override { return "HELLO"; }
};

class QuietGreeter : public ZcmTest::IGreeter {
public:
    std::string greet() override { return "hello"; }
};

class NullLog : public ZcmTest::ILog {
public:
    void append(const std::string&) override {}
};

TEST(NewInterfaceTest, MakesANewObjectOfTheFirstClassServingTheId)
{
    using Factory = ztk::auto_ptr<Zcm::Interface> (*)(unsigned long);
    const Factory loudFirst = &Zcm::newInterface<NullLog, LoudGreeter, QuietGreeter>;

    const ztk::auto_ptr<Zcm::Interface> greeter = loudFirst(ZcmTest::IGreeter::ID);
    ASSERT_NE(dynamic_cast<ZcmTest::IGreeter*>(greeter.get()), nullptr);
    EXPECT_EQ(dynamic_cast<ZcmTest::IGreeter*>(greeter.get())->greet(), "HELLO");
    EXPECT_NE(loudFirst(ZcmTest::IGreeter::ID).get(), greeter.get());
    EXPECT_NE(dynamic_cast<NullLog*>(loudFirst(ZcmTest::ILog::ID).get()), nullptr);

    EXPECT_EQ(loudFirst(3).get(), nullptr);
    EXPECT_EQ(Zcm::newInterface<>(ZcmTest::IGreeter::ID).get(), nullptr);
}

TEST(VersionTest, PacksFourBytesMajorFirst)
{
    const Zcm::Version version(7, 4, 0, 0);
    EXPECT_EQ(version.getValue(), 0x07040000ul);
    const Zcm::Version unpacked(0x04030900ul);
    EXPECT_EQ(unpacked.getMajor(), 4);
    EXPECT_EQ(unpacked.getMinor(), 3);
    EXPECT_EQ(unpacked.getRelease(), 9);
    EXPECT_EQ(unpacked.getBuild(), 0);
    EXPECT_EQ(Zcm::Version(255, 254, 253, 252).getValue(), 0xFFFEFDFCul);
    EXPECT_EQ(Zcm::Version().getValue(), 0ul);
}

} // namespace
