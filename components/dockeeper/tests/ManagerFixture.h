// The document manager over fake components in a real component manager: the fixture of the
// manager's tests without windows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocManClassFactory.h"
#include "DocumentManager.h"
#include "Fakes.h"
#include "ModuleState.h"

namespace dockeepertest {

using Lines = std::vector<std::string>;

// Each test gets a fresh object, with app and ui already made so that it can add templates and
// answers first. start() creates the component manager and the factory, and info(), menu() and
// manager() depend on that. A test that changes the templates later calls info()->shutdown() and
// then start() again.
class DocKeeperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These two are static and outlive the fixture, so what an earlier test left in them would
        // otherwise show up in this one.
        FakeShell::parts.clear();
        FakeShell::rebuilds = 0;
        DocKeeper::UserInterface::setCurrent(ui);
    }
    void TearDown() override
    {
        // A test may never have initialized a manager or may have shut it down itself, so
        // shutdown() is called only while one exists.
        if (DocKeeper::documentManager())
            info()->shutdown();
        // The user interface and component manager are registered outside the fixture; clearing
        // both keeps this test's fakes from being seen by the next.
        DocKeeper::UserInterface::setCurrent({});
        DocKeeper::setComponentManager({});
    }

    // The component manager with the application first and the document manager's factory.
    void start()
    {
        components = new Zcm::CompMgrImp;
        components->addFactory(app);
        factory = DocKeeper::createComponentInstance(components);
        components->addFactory(factory);
        ASSERT_TRUE(info()->initialize());
    }
    ztk::auto_ptr<Zcm::IComponentInfo> info() { return as<Zcm::IComponentInfo>(factory->createInterface(3)); }
    template <class I>
    static ztk::auto_ptr<I> as(const ztk::auto_ptr<Zcm::Interface>& found)
    {
        return ztk::auto_ptr<I>(dynamic_cast<I*>(found.get()));
    }
    DocKeeper::DocumentManager& manager() { return *DocKeeper::documentManager(); }

    ztk::auto_ptr<TextTemplate> addText(const std::string& extension, unsigned long openAs = 0, unsigned long type = 0,
                                        const std::string& caption = "")
    {
        ztk::auto_ptr<TextTemplate> made(new TextTemplate(extension, openAs, type, caption));
        app->docTemplates.push_back(made);
        return made;
    }
    ztk::auto_ptr<ProjectTemplate> addProjects(const std::string& extension = ".kvp", const std::string& name = "Bench")
    {
        ztk::auto_ptr<ProjectTemplate> made(new ProjectTemplate(extension, name));
        app->projectTemplates.push_back(made);
        return made;
    }
    // The captions and command ids of a menu's entries ("-order" for separators).
    Lines menu(const char* name)
    {
        Zfw::Mfc::MenuItemList list;
        as<Zfw::Mfc::IMenuHandler>(factory->createInterface(101))->getMenuItemList(list, name);
        Lines entries;
        for (const auto& item : list) {
            // A button with id 57602 and title "&Close" becomes "57602:&Close", a submenu "popup "
            // and its title, and whatever is neither is written as a separator, so priority 3
            // gives "-3".
            if (auto* button = dynamic_cast<Zfw::Mfc::MenuItem::Button*>(item.get()))
                entries.push_back(std::to_string(button->getMessID()) + ":" + button->getTitle().c_str());
            else if (auto* popup = dynamic_cast<Zfw::Mfc::MenuItem::ButtonText*>(item.get()))
                entries.push_back(std::string("popup ") + popup->getTitle().c_str());
            else
                entries.push_back("-" + std::to_string(item->getPriority()));
        }
        return entries;
    }

    ztk::auto_ptr<Application> app{new Application};
    ztk::auto_ptr<FakeUserInterface> ui{new FakeUserInterface};
    ztk::auto_ptr<Zcm::CompMgrImp> components;
    ztk::auto_ptr<Zcm::ClassFactory> factory;
};

} // namespace dockeepertest
