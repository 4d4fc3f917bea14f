/*
 * Keeps the script template in a function-local list that buildModuleLists fills once and
 * documentTemplates reads.
 */
#include "ModuleState.h"

#include "ScriptPadDocTempl.h"

namespace ScriptPad {

namespace {

std::vector<ztk::auto_ptr<ScriptPadDocTempl>>& templates()
{
    static std::vector<ztk::auto_ptr<ScriptPadDocTempl>> kept;
    return kept;
}

} // namespace

void buildModuleLists()
{
    if (!templates().empty())
        return;
    const Zfw::Mfc::ResSwitcher resources;
    // Built before either list is touched: if the constructor throws, templates() stays empty and
    // a later call tries again.
    const ztk::auto_ptr<ScriptPadDocTempl> scripts(new ScriptPadDocTempl);
    ScriptPadState::buildLists();
    templates().push_back(scripts);
}

const std::vector<ztk::auto_ptr<ScriptPadDocTempl>>& documentTemplates()
{
    return templates();
}

} // namespace ScriptPad
