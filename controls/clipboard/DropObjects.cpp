/*
 * Archives the item list first and the window id last, and loads them in that order. A DropSource
 * deletes its items on destruction and before each load.
 */
#include "clipboard/DropObjects.h"

namespace KavrelCtrls {

IMPLEMENT_SERIAL(DropItem, CObject, 1)
IMPLEMENT_SERIAL(DropSource, CObject, 1)

void DropItem::Serialize(CArchive& archive)
{
    if (archive.IsStoring())
        archive << m_text;
    else
        archive >> m_text;
}

DropSource::DropSource(DropItem* item, DWORD sourceWindow) : m_sourceWindow(sourceWindow)
{
    m_items.Add(item);
}

DropSource::~DropSource()
{
    deleteItems();
}

void DropSource::deleteItems()
{
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
        delete m_items[i];
    m_items.RemoveAll();
}

void DropSource::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        m_items.Serialize(archive);
        archive << m_sourceWindow;
        return;
    }
    deleteItems();
    // Takes the count that CObArray::Serialize wrote ahead of the elements, so a count of 2 is
    // refused before an item is created.
    if (archive.ReadCount() != 1)
        AfxThrowArchiveException(CArchiveException::badIndex);
    DropItem* item = nullptr;
    archive >> item;
    if (!item)
        AfxThrowArchiveException(CArchiveException::badClass);
    m_items.Add(item);
    archive >> m_sourceWindow;
}

} // namespace KavrelCtrls
