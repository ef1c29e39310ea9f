#include "lists.h"

#include "memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// The nodes are real heap blocks, so under the sanitizers a node freed twice,
// touched after its removal or never freed at all fails the run; the tests
// themselves check which nodes stay linked and in what order.

namespace {

struct NamedNode {
    ListNode link;
    char name;
};

ListNode* new_node(char name)
{
    NamedNode* node = static_cast<NamedNode*>(mem_alloc(sizeof(NamedNode)));
    node->link.next = NULL;
    node->name = name;
    return &node->link;
}

char name_of(const ListNode* node)
{
    return reinterpret_cast<const NamedNode*>(node)->name;
}

// The names met walking from `first`, after checking that the walk ends at
// `last` and that `first` and `last` are both set or both NULL.
std::string names(const NodeList& list)
{
    std::string met;
    const ListNode* previous = NULL;
    for (const ListNode* node = list.first; node != NULL; node = node->next) {
        met += name_of(node);
        previous = node;
        if (met.size() > 10)
            return met + "... (no end)";
    }
    if (previous != list.last)
        return met + " (last is not the end)";
    return met;
}

// The list P, Q, R, and its nodes for removal by node.
struct ThreeNodes {
    NodeList list;
    ListNode* node[3];
};

ThreeNodes three_nodes()
{
    ThreeNodes t;
    list_init(&t.list);
    const char name[] = "PQR";
    for (int i = 0; i < 3; ++i) {
        t.node[i] = new_node(name[i]);
        list_append(&t.list, t.node[i]);
    }
    return t;
}

TEST(Lists, AppendLinksInOrderAndEndsWithNull)
{
    NodeList list = { NULL, NULL };  // zeroed is as good as initialized
    ListNode* p = new_node('P');
    list_append(&list, p);
    EXPECT_EQ("P", names(list));
    EXPECT_EQ(p, list.last);

    // A stale `next` must not drag another list's nodes along.
    NodeList other;
    list_init(&other);
    list_append(&other, new_node('X'));
    ListNode* q = new_node('Q');
    q->next = other.first;
    list_append(&list, q);
    EXPECT_EQ("PQ", names(list));

    list_free_all(&list);
    EXPECT_EQ("", names(list));

    // Ready again at once.
    list_append(&list, new_node('R'));
    EXPECT_EQ("R", names(list));
    EXPECT_EQ("X", names(other));
    list_free_all(&list);
    list_free_all(&other);
}

TEST(Lists, EmptyListStaysEmpty)
{
    NodeList list;
    list_init(&list);
    list_remove_index(&list, 0);
    list_remove_node(&list, NULL);
    list_free_all(&list);
    EXPECT_EQ("", names(list));
}

struct RemoveCase {
    std::size_t index;
    const char* left;
};

const RemoveCase REMOVE_CASES[] = {
    { 0, "QR" },
    { 1, "PR" },
    { 2, "PQ" },
    { 3, "PQR" },  // past the end: nothing unlinked, nothing freed
    { 4, "PQR" },
    { SIZE_MAX, "PQR" },
    { SIZE_MAX, NULL },
};

TEST(Lists, RemoveIndexUnlinksThatNodeOnly)
{
    for (const RemoveCase* c = REMOVE_CASES; c->left != NULL; ++c) {
        SCOPED_TRACE(c->index);
        ThreeNodes t = three_nodes();
        list_remove_index(&t.list, c->index);
        EXPECT_EQ(c->left, names(t.list));
        list_free_all(&t.list);
    }
}

TEST(Lists, RemoveNodeUnlinksThatNodeOnly)
{
    for (const RemoveCase* c = REMOVE_CASES; c->index < 3; ++c) {
        SCOPED_TRACE(c->index);
        ThreeNodes t = three_nodes();
        list_remove_node(&t.list, t.node[c->index]);
        EXPECT_EQ(c->left, names(t.list));
        list_free_all(&t.list);
    }
}

TEST(Lists, RemovingTheOnlyNodeEmptiesTheList)
{
    NodeList list;
    list_init(&list);
    list_append(&list, new_node('P'));
    list_remove_index(&list, 0);
    EXPECT_EQ("", names(list));

    ListNode* q = new_node('Q');
    list_append(&list, q);
    list_remove_node(&list, q);
    EXPECT_EQ("", names(list));
}

TEST(Lists, RemoveNodeIgnoresForeignAndNullNodes)
{
    ThreeNodes t = three_nodes();
    ThreeNodes other = three_nodes();
    list_remove_node(&t.list, other.node[2]);
    list_remove_node(&t.list, other.node[0]);
    list_remove_node(&t.list, NULL);
    EXPECT_EQ("PQR", names(t.list));
    EXPECT_EQ("PQR", names(other.list));
    list_free_all(&t.list);
    list_free_all(&other.list);
}

}  // namespace
