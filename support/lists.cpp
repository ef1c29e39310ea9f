// The intrusive list: a part of the library for its completeness, called by
// its tests alone.
#include "lists.h"

#include "memory.h"

void list_init(NodeList* list)
{
    list->first = NULL;
    list->last = NULL;
}

void list_append(NodeList* list, ListNode* node)
{
    // An empty list has no last node to link from, so the new node becomes first as well.
    if (list->first == NULL)
        list->first = node;
    else
        list->last->next = node;
    list->last = node;
    node->next = NULL;
}

void list_free_all(NodeList* list)
{
    ListNode* node = list->first;
    while (node != NULL) {
        ListNode* next = node->next;  // read before the node is gone
        mem_free(node);
        node = next;
    }
    list->first = NULL;
    list->last = NULL;
}

// Takes `node` out of `list` and frees it; `predecessor` is the node before
// it, NULL when it is the first.
static void unlink_and_free(NodeList* list, ListNode* predecessor, ListNode* node)
{
    if (predecessor != NULL)
        predecessor->next = node->next;
    if (list->first == node)
        list->first = node->next;
    // Removing the tail moves last back; for the only node the predecessor is NULL, so both ends
    // become NULL.
    if (node->next == NULL)
        list->last = predecessor;
    mem_free(node);
}

void list_remove_index(NodeList* list, std::size_t index)
{
    ListNode* predecessor = NULL;
    ListNode* node = list->first;
    for (std::size_t position = 0; position < index && node != NULL; ++position) {
        predecessor = node;
        node = node->next;
    }
    if (node != NULL)
        unlink_and_free(list, predecessor, node);
}

void list_remove_node(NodeList* list, ListNode* node)
{
    ListNode* predecessor = NULL;
    ListNode* current = list->first;
    while (current != NULL && current != node) {
        predecessor = current;
        current = current->next;
    }
    // NULL here means the walk ran out, so a foreign node is never dereferenced or freed.
    if (current != NULL)
        unlink_and_free(list, predecessor, current);
}
