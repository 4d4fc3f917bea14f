// The column arrangement: every column the registers could show (the current ones, the chips'
// "Columns" declarations, else the registers' own properties, and the computed columns) in a
// check list; the chosen ones keep their order and new ones are appended by name.
#include "grid/RegistersCtrl.h"

#include "grid/ArrangeColumnsDlg.h"
#include "grid/CpuTimeRecorder.h"
#include "model/TextConversion.h"

#include "Zfw/Mfc/ResSwitcher.h"

#include <KavrelUtil/ErrorMessage.h>
#include <KavrelUtil/Properties.h>

#include <boost/tokenizer.hpp>

#include <algorithm>
#include <exception>

namespace KavrelCtrls {

namespace {

// Applies to columns not shown so far; current columns keep their header and with it their width.
constexpr int newColumnWidth = 50;

// Collects candidates in the order they are added, each paired with its check mark, and lets a
// name in once. Current headers must be added first: otherwise a declared column of the same name
// would enter as a new, unchecked one.
class CandidateList {
public:
    using Candidates = RegistersCtrl::ColumnCandidates;

    CandidateList(RegistersCtrl& control) : m_control(control) {}

    void addCurrent(const ztk::auto_ptr<ColumnHeader>& header)
    {
        m_candidates.emplace_back(header, true);
        m_names.insert(header->name);
    }
    void addNew(const ztk::string& name)
    {
        // The name is tested before the header is made, so a duplicate does not use up a column
        // id.
        if (!m_names.insert(name).second)
            return;
        m_candidates.emplace_back(new ColumnHeader(name, newColumnWidth, m_control.nextColumnId()), false);
    }
    // Moves the candidates out, so the list is spent after this call.
    Candidates take() { return std::move(m_candidates); }

private:
    RegistersCtrl& m_control;
    Candidates m_candidates;
    std::set<ztk::string> m_names;
};

// The "Columns" text of a chip: names separated by ",", '"' quoting, '\' escaping.
void addDeclaredColumns(CandidateList& list, const ztk::string& declaration)
{
    using Separator = boost::escaped_list_separator<char>;
    // For example, A,"B,C" gives the two names A and B,C. An invalid escape makes the tokenizer
    // throw, which OnArrangeColumns reports.
    const boost::tokenizer<Separator> tokens(declaration, Separator('\\', ',', '"'));
    for (const std::string& token : tokens)
        list.addNew(token);
}

} // namespace

const char* const RegistersCtrl::timingReportName = "RegistersCtrl__OnArrangeColumns.txt";

RegistersCtrl::ColumnCandidates RegistersCtrl::columnCandidates()
{
    CandidateList list(*this);
    for (const ztk::auto_ptr<ColumnHeader>& header : getHeaders())
        list.addCurrent(header);

    const Components& components = getComponents();
    // One chip without a declaration is enough to bring in the property names of the registers
    // from the whole collection, not just those of that chip.
    bool declarationsIncomplete = false;
    for (const auto& [name, component] : components) {
        // A chip name that a paste could not place here has no component and declares nothing.
        const ztk::string declaration =
            component ? detail::toText(KavrelUtil::GetProperty(IKV_PropertiesPtr(component), L"Columns", L"")) : "";
        if (declaration.empty())
            declarationsIncomplete = true;
        else
            addDeclaredColumns(list, declaration);
    }

    if (declarationsIncomplete) {
        CpuTimeRecorder timing(timingReportName);
        timing.sample("begin");
        Rows rows;
        getCollection().getTopLevelRegisterEntries(rows, false);
        RegisterEntry::PropertyNames names;
        for (const Row& row : rows)
            row->getAllPropertyNames(names, true);
        for (const ztk::string& name : names)
            list.addNew(name);
        timing.sample("end");
        timing.append();
    }

    // Added last, so a computed column that is already shown or declared keeps its earlier place
    // and is not listed twice.
    std::vector<ztk::string> specials;
    getDisplayableSpecialProperties(specials);
    for (const ztk::string& name : specials)
        list.addNew(name);
    return list.take();
}

void RegistersCtrl::applyColumnChoice(const ColumnCandidates& chosen)
{
    // An empty candidate list changes nothing, which differs from a list with nothing checked:
    // that one removes all headers.
    if (chosen.empty())
        return;
    std::vector<ztk::auto_ptr<ColumnHeader>> checked;
    for (const auto& candidate : chosen)
        if (candidate.second)
            checked.push_back(candidate.first);
    const auto isChecked = [&](const ztk::string& name) {
        return std::any_of(checked.begin(), checked.end(), [&](const auto& header) { return header->name == name; });
    };
    Headers& headers = getHeaders();
    // Columns are matched by name. With [A, B, C] shown and A, C and D checked, B is erased here
    // and D appended below, giving [A, C, D]. The kept headers stay in place, so an order made by
    // dragging survives.
    headers.erase(std::remove_if(headers.begin(), headers.end(), [&](const auto& header) { return !isChecked(header->name); }),
                  headers.end());
    for (const ztk::auto_ptr<ColumnHeader>& header : checked)
        if (std::none_of(headers.begin(), headers.end(), [&](const auto& shown) { return shown->name == header->name; }))
            headers.push_back(header);
    markModified(true);
    getTreeCtrl().reloadColumns();
}

void RegistersCtrl::OnArrangeColumns()
{
    // Lives until the end of the method, so the dialog and the message boxes all run while it is
    // in effect.
    Zfw::Mfc::ResSwitcher resources;
    try {
        ColumnCandidates candidates;
        {
            // The inner block ends the wait cursor before the dialog opens.
            CWaitCursor wait;
            candidates = columnCandidates();
        }
        ArrangeColumnsDlg dialog(getTreeCtrl().getWnd(), candidates);
        // Cancelling leaves the grid as it was, since the candidates have not touched the header
        // list.
        if (dialog.DoModal() != IDOK)
            return;
        CWaitCursor wait;
        applyColumnChoice(dialog.getCandidates());
    } catch (_com_error& error) {
        _bstr_t message(L"The columns cannot be arranged.");
        KavrelUtil::ExpandErrorMessage(message, error);
        AfxMessageBox(static_cast<const char*>(message), MB_OK | MB_ICONEXCLAMATION);
    } catch (const std::exception& error) {
        AfxMessageBox((ztk::string("The columns cannot be arranged.\n") + error.what()).c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
}

void RegistersCtrl::OnUpdateArrangeColumns(CCmdUI* command)
{
    if (command)
        command->Enable(TRUE);
}

} // namespace KavrelCtrls
