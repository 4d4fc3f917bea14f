/*
 * Writes time-stamped lines to a text file for COM callers and turns failures into an HRESULT with
 * error information. Log and Open run their private helpers inside guarded, where whatever they
 * throw becomes the return value. The shared state is m_file: non-null means open, so Log needs an
 * earlier Open, and another Open needs a Close first. Close and get_FilePath report their results
 * directly.
 */
#include "FileLoggerImp.h"

#include <kcl/ComErrorInfo.h>
#include <kcl/PreciseTime.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <string>

namespace logger {
namespace {

// Callers see these three codes, and FileLoggerTest compares them as literal numbers.
constexpr HRESULT kAlreadyOpen = static_cast<HRESULT>(0x800455F0);
constexpr HRESULT kCannotOpen = static_cast<HRESULT>(0x800455F1);
constexpr HRESULT kNotOpen = static_cast<HRESULT>(0x800455F2);

// A null BSTR is a valid empty string. The stored length is used, so embedded null characters
// survive.
std::wstring textOf(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

EFileLogger cannotOpen(BSTR fileName)
{
    return EFileLogger(_bstr_t((L"Failed to open file  " + textOf(fileName)).c_str()), kCannotOpen);
}

// Every failure of a method becomes its HRESULT with error information for IKV_Logger.
template <class Body>
HRESULT guarded(Body body)
{
    // No C++ exception may cross a COM boundary. An EFileLogger lands in the first handler and
    // keeps its own code, such as kNotOpen.
    try {
        body();
        return S_OK;
    } catch (const cmn::Exception& exception) {
        return kcl::setComErrorInfo(exception, IID_IKV_Logger);
    } catch (const _com_error& error) {
        return kcl::setComErrorInfo(cmn::Exception(error.Description(), error.Error()), IID_IKV_Logger);
    } catch (const std::exception& exception) {
        return kcl::setComErrorInfo(cmn::Exception(_bstr_t(exception.what()), E_FAIL), IID_IKV_Logger);
    } catch (...) {
        return kcl::setComErrorInfo(cmn::Exception(), IID_IKV_Logger);
    }
}

} // namespace

void FileLoggerImp::writeLine(BSTR text)
{
    if (!m_file)
        throw EFileLogger(L"The log file is not open ", kNotOpen);
    const double seconds = kcl::getPreciseTime();
    // "%ls": MinGW's wide printf reads a plain "%s" as a narrow string.
    std::fwprintf(m_file, L"%f: %ls\n", seconds, text ? text : L"");
    std::fflush(m_file);
}

void FileLoggerImp::open(BSTR fileName)
{
    if (m_file)
        throw EFileLogger(_bstr_t((L"The logger is already open on file '" + textOf(m_path) + L"'").c_str()),
                          kAlreadyOpen);
    // Others may read the log while it is written, but not write to it.
    const int descriptor = _wsopen(fileName ? fileName : L"", _O_WRONLY | _O_APPEND | _O_TEXT | _O_CREAT,
                                   _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (descriptor == -1)
        throw cannotOpen(fileName);
    FILE* stream = _wfdopen(descriptor, L"a+t");
    if (!stream) {
        // No stream has taken over the descriptor yet. Once one has, fclose closes both.
        _close(descriptor);
        throw cannotOpen(fileName);
    }
    // Set after both steps have succeeded, so a refused open leaves the object closed and its path
    // unchanged.
    m_file = stream;
    m_path = fileName;
}

STDMETHODIMP FileLoggerImp::Log(BSTR logtext)
{
    return guarded([&] { writeLine(logtext); });
}

STDMETHODIMP FileLoggerImp::Open(BSTR fileName)
{
    return guarded([&] { open(fileName); });
}

STDMETHODIMP FileLoggerImp::Close()
{
    // Closing twice is no error. m_path is kept, so the last file's path can still be read.
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    return S_OK;
}

STDMETHODIMP FileLoggerImp::get_FilePath(BSTR* path)
{
    if (!path)
        return E_POINTER;
    return m_path.CopyTo(path);
}

} // namespace logger
