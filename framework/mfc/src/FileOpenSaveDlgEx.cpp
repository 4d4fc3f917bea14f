/*
 * Public face of the file dialog: calls are passed on to an implementation object that lives as
 * long as this one. Only checkFileName does work of its own, by trying the file system. Filters
 * and descriptors have to be added before doModal, and the selection is read after it.
 */
#include "Zfw/Mfc/FileOpenSaveDlgEx.h"

#include "FileOpenSaveDlgImpl.h"

namespace Zfw {
namespace Mfc {

FileOpenSaveDlgEx::FileOpenSaveDlgEx(CWnd* parent, Action action, unsigned long flags, const ztk::string& initialPath,
                                     const ztk::string& title, bool openAs)
    : implementation(new FileOpenSaveDlgImpl(parent, action, flags, initialPath, title, openAs))
{
}

FileOpenSaveDlgEx::~FileOpenSaveDlgEx() = default;

void FileOpenSaveDlgEx::addFilter(const ztk::string& pattern, const ztk::string& description)
{
    implementation->addFilter(pattern, description);
}

void FileOpenSaveDlgEx::addOpenAsDescriptor(const ztk::string& caption, ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate,
                                            unsigned long order)
{
    implementation->addOpenAsDescriptor(caption, docTemplate, order);
}

bool FileOpenSaveDlgEx::doModal()
{
    return implementation->doModal();
}

// Gives the folder of the selection; the files come from getSelectedPath.
ztk::path FileOpenSaveDlgEx::getResultPath() const
{
    return implementation->getResultPath();
}

unsigned long FileOpenSaveDlgEx::getSelectedCount() const
{
    return implementation->getSelectedCount();
}

ztk::path FileOpenSaveDlgEx::getSelectedPath(unsigned long index) const
{
    return implementation->getSelectedPath(index);
}

// Counts from 0, while the system's own index starts at 1; the implementation converts it.
void FileOpenSaveDlgEx::setFilterIndex(unsigned long index)
{
    implementation->setFilterIndex(index);
}

ztk::auto_ptr<Zfw::DocumentTemplate> FileOpenSaveDlgEx::getSelectedTemplate()
{
    return implementation->getSelectedTemplate();
}

unsigned long FileOpenSaveDlgEx::getDocTemplatesCount() const
{
    return implementation->getDocTemplatesCount();
}

ztk::auto_ptr<Zfw::DocumentTemplate> FileOpenSaveDlgEx::getDocTemplate(unsigned long index)
{
    return implementation->getDocTemplate(index);
}

// Tells whether a file can be written at the path by opening it. An existing file keeps its
// content. One that is read-only or open elsewhere fails the test, because writing and exclusive
// access are requested.
bool FileOpenSaveDlgEx::checkFileName(const ztk::path& path)
{
    if (path.empty())
        return false;
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Read at once, because the calls that follow may overwrite the last error.
    bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    ::CloseHandle(file);
    // OPEN_ALWAYS has created the file in this case, so the test removes it again.
    if (!existed)
        ::DeleteFileA(path.c_str());
    return true;
}

void FileOpenSaveDlgEx::setProfile(ztk::auto_ptr<ztk::iprofile> profile)
{
    // This profile is separate from the one FileOpenSaveDlg keeps; setting one does not set the
    // other.
    FileOpenSaveDlgImpl::profile() = profile;
}

} // namespace Mfc
} // namespace Zfw
