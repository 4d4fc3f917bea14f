/*
 * Collects filters and types for a file dialog, runs it and keeps what the user chose. The two
 * lists share the keyed helpers: an entry is known by one text, its pattern or its type, and a
 * second entry with the same text is dropped. doModal creates the real dialog afresh on each call,
 * fills it from the lists and copies the results out before it is destroyed. One profile, shared
 * by all objects of the class, remembers the last folder between dialogs.
 */
#include "Zfw/Mfc/FileOpenSaveDlg.h"

#include <cderr.h>

#include <algorithm>
#include <iterator>

#include "FileOpenSaveDlgInternal.h"

namespace Zfw {
namespace Mfc {

namespace {

const char kSection[] = "ZfwMfc";
const char kLastPathKey[] = "FileOpenSaveDlg-LastPath";

// A function-local static, so it is created on first use. It stays null until setProfile, and
// users must check for that.
ztk::auto_ptr<ztk::iprofile>& sharedProfile()
{
    static ztk::auto_ptr<ztk::iprofile> profile;
    return profile;
}

// Turns a position into an iterator; any index past the last entry becomes end(), so inserting
// there appends.
template <class List>
typename List::iterator at(List& list, unsigned long index)
{
    return index < list.size() ? std::next(list.begin(), static_cast<long>(index)) : list.end();
}

// The filter and type lists: entries told apart by one text, positions past the end allowed.
namespace keyed {

// The member pointer selects the text to compare; the other members play no part.
template <class T>
bool contains(const std::list<T>& list, const T& item, ztk::string T::*key)
{
    return std::any_of(list.begin(), list.end(), [&](const T& held) { return held.*key == item.*key; });
}

// A duplicate is ignored silently, and the entry already in the list keeps its place and its data.
template <class T>
void insert(std::list<T>& list, typename std::list<T>::iterator before, const T& item, ztk::string T::*key)
{
    if (!contains(list, item, key))
        list.insert(before, item);
}

// An index past the end is ignored, since erasing end() would be undefined.
template <class T>
void erase(std::list<T>& list, unsigned long index)
{
    if (index < list.size())
        list.erase(at(list, index));
}

// An index past the end gives an empty string.
template <class T>
ztk::string keyAt(const std::list<T>& list, unsigned long index, ztk::string T::*key)
{
    return index < list.size() ? (*std::next(list.begin(), static_cast<long>(index))).*key : ztk::string();
}

} // namespace keyed

} // namespace

FileOpenSaveDlg::FileOpenSaveDlg(CWnd* parent, Action action, unsigned long flags, const ztk::string& initialDir,
                                 const ztk::string& title)
    : action(action), flags(flags), initialDir(initialDir), title(title), parent(parent), errorCode(0)
{
}

FileOpenSaveDlg::~FileOpenSaveDlg() = default;

// Returns true only on OK. After a cancel the selection, type and filter of the previous run stay
// as they were, while the error code is replaced in both cases.
bool FileOpenSaveDlg::doModal()
{
    // Every action other than Save shows an open dialog.
    FileOpenSaveDlgInternal dialog(action != Save, flags, parent);
    // A given start directory wins; the remembered folder is used only without one.
    if (initialDir.size()) {
        dialog.SetInitialDir(initialDir);
        dialog.SetInitialFileAndPath(initialDir);
    } else if (sharedProfile()) {
        dialog.SetInitialDir(sharedProfile()->read_string(kSection, kLastPathKey, ""));
    }
    // Only the first type is added with the flag set.
    bool first = true;
    for (const TType& type : types) {
        dialog.AddType(type.type, first);
        first = false;
    }
    // The first filter supplies the default extension, matching the filter index 1 set below.
    if (!filters.empty())
        dialog.SetDefaultExtension(filters.front().pattern);
    // Description and pattern travel as one text, for example "Text|*.txt".
    for (const TFilter& filter : filters)
        dialog.AddFilterText(filter.description + "|" + filter.pattern);
    // The system counts filters from 1.
    dialog.m_ofn.nFilterIndex = 1;
    if (title.size())
        dialog.SetTitle(title);

    bool confirmed = dialog.DoModal() == IDOK;
    if (confirmed) {
        // Old paths go first, so a second run does not add to the first one's result.
        selection.clear();
        for (const ztk::string& path : dialog.GetSelectedPaths())
            selection.emplace_back(path);
        resultType = dialog.GetResultType();
        resultFilter = TFilter();
        // Index 0 stands for no listed filter and leaves the pattern empty; index 1 reads text 0.
        if (dialog.m_ofn.nFilterIndex > 0)
            resultFilter.pattern = dialog.GetFilterText(dialog.m_ofn.nFilterIndex - 1);
        if (sharedProfile())
            sharedProfile()->write_string(kSection, kLastPathKey, dialog.GetSelectionFolder());
    }
    // Must be read while the dialog object still exists.
    errorCode = dialog.GetErrorCode();
    return confirmed;
}

ztk::string FileOpenSaveDlg::getErrorStr() const
{
    return errorName(errorCode);
}

// Maps the common dialog codes to fixed names. Code 0 has a name too, and a code not listed gives
// "unknown error".
ztk::string FileOpenSaveDlg::errorName(unsigned long code)
{
    switch (code) {
    case 0: return "errNoError";
    case CDERR_STRUCTSIZE: return "errStructSize";
    case CDERR_INITIALIZATION: return "errInitialization";
    case CDERR_NOTEMPLATE: return "errNoTemplate";
    case CDERR_NOHINSTANCE: return "errNoHinstance";
    case CDERR_LOADSTRFAILURE: return "errLoadStrFailure";
    case CDERR_LOADRESFAILURE: return "errLoadResFailure";
    case CDERR_FINDRESFAILURE: return "errFindResFailure";
    case CDERR_LOCKRESFAILURE: return "errLockResFailure";
    case CDERR_MEMALLOCFAILURE: return "errMemAllockFailure";
    case CDERR_MEMLOCKFAILURE: return "errMemLockFailure";
    case CDERR_NOHOOK: return "errNoHook";
    case CDERR_REGISTERMSGFAIL: return "errRegisterMsgFail";
    case FNERR_FILENAMECODES: return "errFileNameCodes";
    case FNERR_SUBCLASSFAILURE: return "errSubclassFailure";
    case FNERR_INVALIDFILENAME: return "errInvalidFileName";
    case FNERR_BUFFERTOOSMALL: return "errBufferTooSmall";
    case CDERR_DIALOGFAILURE: return "errDialogFailure";
    default: return "unknown error";
    }
}

void FileOpenSaveDlg::addFilter(const ztk::string& pattern, const ztk::string& description, ztk::object* data)
{
    addFilter(TFilter{pattern, description, data});
}

// All ways of adding a filter end in insertFilter with an iterator, so the duplicate check sits in
// one place.
void FileOpenSaveDlg::addFilter(const TFilter& filter)
{
    insertFilter(filters.end(), filter);
}

// Only the pattern decides: after "*.txt" with "Text", adding "*.txt" with "Notes" changes
// nothing.
void FileOpenSaveDlg::insertFilter(FilterIterator before, const TFilter& filter)
{
    keyed::insert(filters, before, filter, &TFilter::pattern);
}

// An index beyond the list appends the filter.
void FileOpenSaveDlg::insertFilter(unsigned long index, const TFilter& filter)
{
    insertFilter(at(filters, index), filter);
}

void FileOpenSaveDlg::eraseFilter(unsigned long index)
{
    keyed::erase(filters, index);
}

ztk::string FileOpenSaveDlg::getFilter(unsigned long index) const
{
    return keyed::keyAt(filters, index, &TFilter::pattern);
}

// Description and data are not compared, in line with the check made on insertion.
bool FileOpenSaveDlg::isFilterExists(const TFilter& filter) const
{
    return keyed::contains(filters, filter, &TFilter::pattern);
}

void FileOpenSaveDlg::addType(const ztk::string& type, ztk::object* data)
{
    addType(TType{type, data});
}

void FileOpenSaveDlg::addType(const TType& type)
{
    insertType(types.end(), type);
}

// The type text is the key here; the same text with other data is not added again.
void FileOpenSaveDlg::insertType(TypeIterator before, const TType& type)
{
    keyed::insert(types, before, type, &TType::type);
}

void FileOpenSaveDlg::insertType(unsigned long index, const TType& type)
{
    insertType(at(types, index), type);
}

void FileOpenSaveDlg::eraseType(unsigned long index)
{
    keyed::erase(types, index);
}

ztk::string FileOpenSaveDlg::getType(unsigned long index) const
{
    return keyed::keyAt(types, index, &TType::type);
}

bool FileOpenSaveDlg::isTypeExists(const TType& type) const
{
    return keyed::contains(types, type, &TType::type);
}

// Affects every dialog of this class, including objects that already exist. A null profile turns
// the remembering off.
void FileOpenSaveDlg::setProfile(ztk::auto_ptr<ztk::iprofile> profile)
{
    sharedProfile() = profile;
}

ztk::auto_ptr<ztk::iprofile> FileOpenSaveDlg::getProfile()
{
    return sharedProfile();
}

} // namespace Mfc
} // namespace Zfw
