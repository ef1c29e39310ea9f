// An intrusive singly linked list.
//
// Part of the support library for its completeness: no tool calls it; its
// tests are its only callers.
//
// The list does not allocate: the caller allocates each node with mem_alloc
// or mem_alloc_zeroed and hands it to list_append, and from then on the list
// owns it. Every operation that takes a node out of the list frees it with
// mem_free; nodes are freed, what they point to is not. There is no way to
// unlink a node and keep it.
//
// A caller's node is a standard-layout record whose first member is a
// ListNode, so that a pointer to the record and a pointer to that member
// convert into each other. The list reads and writes `next` and nothing else.
// The list keeps no count and offers no iteration: walk it from `first`
// along `next` until NULL.
//
// In a list changed only by these operations, `first` and `last` are both
// NULL or both set, and the walk from `first` meets every node once and ends
// at `last`, whose `next` is NULL.
#ifndef SUPPORT_LISTS_H
#define SUPPORT_LISTS_H

#include <cstddef>

struct ListNode {
    ListNode* next;  // the following node, NULL in the last one
};

struct NodeList {
    ListNode* first;  // NULL when the list is empty
    ListNode* last;   // NULL when the list is empty
};

// Makes `list` empty. Nodes still in it are forgotten, not freed. A header
// whose two fields are zero is already empty.
void list_init(NodeList* list);

// Adds `node`, which must be in no list, at the end in constant time. Its
// `next` is set to NULL, whatever it held.
void list_append(NodeList* list, ListNode* node);

// Frees every node and leaves `list` empty, ready for use again.
void list_free_all(NodeList* list);

// Unlinks and frees the node at the zero-based position `index`. An index at
// or past the end, in an empty list too, changes nothing and frees nothing.
void list_remove_index(NodeList* list, std::size_t index);

// Unlinks and frees `node`. A node that is not in this list, or NULL,
// changes nothing and frees nothing.
void list_remove_node(NodeList* list, ListNode* node);

#endif
