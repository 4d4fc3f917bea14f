/*
 * Reads one XML file with XmlLite and passes its elements, attributes and text to an
 * XmlEventHandler. Constructing a FileReader opens the stream and sets up the reader; run then
 * pulls node after node, checks that it makes progress and dispatches it. The handler sees an
 * element as start, attributes, end of the start tag, content and end, in that order. Errors
 * raised while reading, the handler's own included, leave run with path, line and column in front.
 */
#include "vod/XmlFileReader.h"

#include "vod/VodError.h"
#include "vod/XmlReaderMemory.h"

#include <windows.h>
#include <comdef.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>

_COM_SMARTPTR_TYPEDEF(IXmlReader, __uuidof(IXmlReader));
_COM_SMARTPTR_TYPEDEF(IStream, __uuidof(IStream));

namespace vod {

namespace {

using CreateXmlReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// MinGW has no import library for XmlLite: bind its factory once, for the process's life.
CreateXmlReaderFunction createXmlReaderFunction()
{
    // A local static is initialised once even when several threads arrive together. A failure is
    // remembered too, so later calls throw without another attempt. The module is not freed, which
    // keeps the function pointer valid.
    static const CreateXmlReaderFunction function = [] {
        HMODULE module = LoadLibraryW(L"xmllite.dll");
        return module ? reinterpret_cast<CreateXmlReaderFunction>(
                            reinterpret_cast<void*>(GetProcAddress(module, "CreateXmlReader")))
                      : nullptr;
    }();
    if (!function)
        throw Error("XmlLite is not available");
    return function;
}

std::string hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// XmlLite must not see a file without a single character: a bare byte-order mark trips it.
void refuseEmptyFile(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;  // the stream's opening names the failure
    // One byte more than the longest mark, so that a read of exactly the mark's length proves that
    // nothing follows: EF BB BF alone is refused, EF BB BF 3C reads four bytes and passes.
    uint8_t start[5] = {};
    DWORD read = 0;
    const BOOL readOk = ReadFile(file, start, sizeof start, &read, nullptr);
    CloseHandle(file);
    if (!readOk)
        return;
    const auto is = [&](std::initializer_list<uint8_t> mark) {
        return read == mark.size() && std::equal(mark.begin(), mark.end(), start);
    };
    if (read == 0 || is({0xEF, 0xBB, 0xBF}) || is({0xFF, 0xFE}) || is({0xFE, 0xFF}) ||
        is({0xFF, 0xFE, 0x00, 0x00}) || is({0x00, 0x00, 0xFE, 0xFF}))
        throw Error("'" + path + "' is empty: not a chip database");
}

// The memory object is reference counted and the reader holds a share of its own, so the owner
// must release it rather than delete it.
struct ReleaseMemory {
    void operator()(XmlReaderMemory* memory) const { memory->Release(); }
};

// A reader that reports the same node at the same place this many times in a row is stuck.
constexpr int kStuckLimit = 64;

class FileReader {
public:
    FileReader(const std::string& path, XmlEventHandler& handler) : m_path(path), m_handler(handler)
    {
        refuseEmptyFile(path);
        IStreamPtr stream;
        HRESULT hr = SHCreateStreamOnFileA(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, &stream);
        if (FAILED(hr))
            throw Error("cannot open '" + path + "' (" + hex(hr) + ")");
        hr = createXmlReaderFunction()(__uuidof(IXmlReader), reinterpret_cast<void**>(&m_reader),
                                       m_memory.get());
        // With DTDs prohibited, a document that has one fails to read. Each step runs only if the
        // one before succeeded, so the code reported is that of the first failure.
        if (SUCCEEDED(hr))
            hr = m_reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
        if (SUCCEEDED(hr))
            hr = m_reader->SetInput(stream);
        if (FAILED(hr))
            throw Error("cannot read '" + path + "' (" + hex(hr) + ")");
    }

    void run()
    {
        XmlNodeType type;
        HRESULT hr;
        try {
            // Read gives S_OK for each node and S_FALSE at the end of the input, which leaves the
            // loop without counting as a failure.
            while ((hr = m_reader->Read(&type)) == S_OK) {
                if (isStuck(type))
                    throw Error("the XML reader makes no progress");
                if (FAILED(hr = dispatch(type)))
                    break;
            }
        } catch (const Error& error) {
            // The position is taken here, while the reader still stands at the offending node.
            throw Error(where() + error.what());
        }
        if (FAILED(hr))
            throw Error(where() + "not well-formed XML (" + hex(hr) + ")");
    }

private:
    // Truncated text or NUL bytes can leave XmlLite reporting one node for ever.
    bool isStuck(XmlNodeType type)
    {
        UINT line = 0, column = 0;
        m_reader->GetLineNumber(&line);
        m_reader->GetLinePosition(&column);
        // The first sight of a node sets the count to 0, so the 64th repetition returns true.
        if (type == m_lastType && line == m_lastLine && column == m_lastColumn)
            return ++m_repeats >= kStuckLimit;
        // At the end of a file cut short (or cut by a NUL byte) XmlLite closes the open
        // elements itself, at the places of their start tags: before the node read last.
        if (type == XmlNodeType_EndElement &&
            (line < m_lastLine || (line == m_lastLine && column < m_lastColumn)))
            throw Error("not well-formed XML (the file ends inside an element)");
        m_lastType = type;
        m_lastLine = line;
        m_lastColumn = column;
        m_repeats = 0;
        return false;
    }

    HRESULT dispatch(XmlNodeType type)
    {
        switch (type) {
        case XmlNodeType_Element:
            return element();
        case XmlNodeType_Text: {
            // The text belongs to the reader and is valid only until it moves on; a handler must
            // copy what it keeps. The same holds for names and attribute values.
            const wchar_t* value = nullptr;
            UINT length = 0;
            const HRESULT hr = m_reader->GetValue(&value, &length);
            if (SUCCEEDED(hr))
                m_handler.onText(std::wstring_view(value, length));
            return hr;
        }
        case XmlNodeType_EndElement:
            m_handler.onElementEnd();
            return S_OK;
        // Comments, whitespace, CDATA sections and processing instructions raise no event.
        default:
            return S_OK;
        }
    }

    HRESULT element()
    {
        // Asked before moving to the attributes, which leaves the element.
        const bool empty = m_reader->IsEmptyElement();
        const wchar_t* name = nullptr;
        UINT length = 0;
        HRESULT hr = m_reader->GetLocalName(&name, &length);
        if (FAILED(hr))
            return hr;
        m_handler.onElementStart(std::wstring_view(name, length));
        // S_FALSE means that there is no further attribute, so an element without attributes skips
        // the loop and still reaches onStartTagEnd.
        for (hr = m_reader->MoveToFirstAttribute(); hr == S_OK; hr = m_reader->MoveToNextAttribute()) {
            if (m_reader->IsDefault())
                continue;
            const wchar_t* value = nullptr;
            UINT valueLength = 0;
            if (FAILED(hr = m_reader->GetLocalName(&name, &length)) ||
                FAILED(hr = m_reader->GetValue(&value, &valueLength)))
                return hr;
            m_handler.onAttribute(std::wstring_view(name, length),
                                  std::wstring_view(value, valueLength));
        }
        if (FAILED(hr))
            return hr;
        m_handler.onStartTagEnd();
        // XmlLite reports no end node for an empty element. Without this call the handler would
        // miss an end and its stack would keep the frame.
        if (empty)
            m_handler.onElementEnd();
        return S_OK;
    }

    std::string where() const
    {
        UINT line = 0, column = 0;
        m_reader->GetLineNumber(&line);
        m_reader->GetLinePosition(&column);
        return m_path + ", line " + std::to_string(line) + ", column " + std::to_string(column) +
               ": ";
    }

    // Path and handler are not copied and must outlive this object, as they do in read_xml_file,
    // where it lives for a single statement.
    const std::string& m_path;
    XmlEventHandler& m_handler;
    // Before the reader, which holds a reference to it and is released first.
    std::unique_ptr<XmlReaderMemory, ReleaseMemory> m_memory{XmlReaderMemory::create()};
    IXmlReaderPtr m_reader;
    XmlNodeType m_lastType = XmlNodeType_None;
    UINT m_lastLine = 0;
    UINT m_lastColumn = 0;
    int m_repeats = 0;
};

} // namespace

void read_xml_file(const std::string& path, XmlEventHandler& handler)
{
    FileReader(path, handler).run();
}

} // namespace vod
