/*
 * Keeps raw pointers in order in a chain of heap nodes, with null links at both ends. Insertions
 * go through insertBefore and removals through RemoveAt, so those two alone relink neighbours,
 * head and tail and adjust the count. A POSITION is the node's address cast, so it stays valid
 * until that node is removed, whatever happens to the others. The list owns its nodes but not what
 * the pointers lead to.
 */
#pragma once

#include <afx/Object.h>

// A doubly linked list of untyped pointers; a POSITION is a node of it.
class CPtrList : public CObject
{
    struct Node
    {
        Node* next;
        Node* prev;
        void* data;
    };

public:
    CPtrList() = default;
    ~CPtrList() override { RemoveAll(); }
    CPtrList(const CPtrList&) = delete;
    CPtrList& operator=(const CPtrList&) = delete;

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    // Needs a non-empty list, since m_head is read as it is. The reference is to the slot in the
    // node, so assigning through it replaces the stored pointer.
    void*& GetHead() { return m_head->data; }
    void*& GetTail() { return m_tail->data; }
    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_head); }
    POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_tail); }
    // The element at rPosition; rPosition moves to the next one (null after the last).
    void*& GetNext(POSITION& rPosition) const
    {
        Node* node = reinterpret_cast<Node*>(rPosition);
        rPosition = reinterpret_cast<POSITION>(node->next);
        return node->data;
    }
    void*& GetPrev(POSITION& rPosition) const
    {
        Node* node = reinterpret_cast<Node*>(rPosition);
        rPosition = reinterpret_cast<POSITION>(node->prev);
        return node->data;
    }
    void*& GetAt(POSITION position) const { return reinterpret_cast<Node*>(position)->data; }

    POSITION AddHead(void* newElement) { return insertBefore(m_head, newElement); }
    POSITION AddTail(void* newElement) { return insertBefore(nullptr, newElement); }
    POSITION InsertBefore(POSITION position, void* newElement)
    {
        return insertBefore(reinterpret_cast<Node*>(position), newElement);
    }
    void* RemoveHead()
    {
        // Read first, because RemoveAt deletes the node that holds it.
        void* data = m_head->data;
        RemoveAt(GetHeadPosition());
        return data;
    }
    void RemoveAt(POSITION position)
    {
        Node* node = reinterpret_cast<Node*>(position);
        (node->prev ? node->prev->next : m_head) = node->next;
        (node->next ? node->next->prev : m_tail) = node->prev;
        delete node;
        --m_count;
    }
    void RemoveAll()
    {
        while (m_head)
            RemoveAt(GetHeadPosition());
    }
    POSITION Find(void* searchValue, POSITION startAfter = nullptr) const
    {
        // The search begins after startAfter, so passing the last hit back finds the next
        // duplicate.
        Node* node = startAfter ? reinterpret_cast<Node*>(startAfter)->next : m_head;
        for (; node; node = node->next)
            if (node->data == searchValue)
                return reinterpret_cast<POSITION>(node);
        return nullptr;
    }

private:
    // A null before means the end: on an empty list AddHead passes its null m_head, and the new
    // node becomes both head and tail.
    POSITION insertBefore(Node* before, void* data)
    {
        Node* node = new Node{before, before ? before->prev : m_tail, data};
        (node->prev ? node->prev->next : m_head) = node;
        (before ? before->prev : m_tail) = node;
        ++m_count;
        return reinterpret_cast<POSITION>(node);
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    INT_PTR m_count = 0;
};
