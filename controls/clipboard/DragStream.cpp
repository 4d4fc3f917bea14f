/*
 * Turns a drag payload into an archive on an OLE stream and back. Writing wraps the XML and window
 * id in a DropSource; reading undoes this after checking size and object counts, and fills the
 * payload only once the checks pass. MFC exceptions end here as null or false.
 */
#include "clipboard/DragStream.h"

#include "clipboard/DropObjects.h"

#include <afxole.h>

#include <memory>

namespace KavrelCtrls {

namespace {

constexpr int archiveBufferSize = 4096;

void deleteException(CException* error)
{
    if (error)
        error->Delete();
}

} // namespace

DWORD dragWindowId(HWND window)
{
    return static_cast<DWORD>(HandleToLong(window));
}

IStream* writeDragStream(const DragPayload& payload)
{
    COleStreamFile file;
    if (!file.CreateMemoryStream())
        return nullptr;
    try {
        // The source takes ownership of the item, so both end with this block.
        const DropSource source(new DropItem(CString(payload.xml.c_str(), static_cast<int>(payload.xml.size()))),
                                payload.sourceWindow);
        CArchive archive(&file, CArchive::store, archiveBufferSize);
        archive << static_cast<DWORD>(1);
        archive << &source;
        // Closing flushes what the archive still buffers; a short payload would otherwise not be
        // in the stream before the rewind.
        archive.Close();
        file.SeekToBegin();
    } catch (CException* error) {
        deleteException(error);
        return nullptr;
    }
    return file.Detach();
}

bool readDragStream(IStream* stream, DragPayload& payload)
{
    if (!stream)
        return false;
    // The file object releases its stream when destroyed; this extra reference keeps the caller's
    // own intact.
    stream->AddRef();
    COleStreamFile file(stream);
    try {
        file.SeekToBegin();
        // Checked before any object is loaded; a stream of exactly maxDragBytes still passes.
        if (file.GetLength() > maxDragBytes)
            return false;
        CArchive archive(&file, CArchive::load, archiveBufferSize);
        DWORD count = 0;
        archive >> count;
        if (count != 1)
            return false;
        // ReadObject throws when the archived class is not a DropSource, which makes the
        // static_cast below valid.
        const std::unique_ptr<CObject> object(archive.ReadObject(RUNTIME_CLASS(DropSource)));
        const auto* source = static_cast<const DropSource*>(object.get());
        if (!source || source->getItems().GetSize() != 1)
            return false;
        const auto* item = static_cast<const DropItem*>(source->getItems()[0]);
        payload.xml = ztk::string(static_cast<LPCSTR>(item->getText()), static_cast<unsigned>(item->getText().GetLength()));
        payload.sourceWindow = source->getSourceWindow();
        return true;
    } catch (CException* error) {
        deleteException(error);
        return false;
    }
}

bool readDragData(COleDataObject& data, unsigned int format, DragPayload& payload)
{
    FORMATETC wanted{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    STGMEDIUM medium{};
    if (!data.GetData(static_cast<CLIPFORMAT>(format), &medium, &wanted))
        return false;
    // The medium is released whether or not reading succeeds.
    const bool read = medium.tymed == TYMED_ISTREAM && readDragStream(medium.pstm, payload);
    ReleaseStgMedium(&medium);
    return read;
}

} // namespace KavrelCtrls
