// FidoNet addresses: the shorthand read and completed from the entry
// before, and the shortest spelling, which must read back the same.
#include "node_address.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Checks reading and spelling against tables of cases, each test holding one fixed entry before,
// 2:5020/1042.1, that shorthand is measured from. The first test reads good and bad text and looks
// at the result, the base request and the untouched output. The second spells addresses and feeds
// each spelling back through the reader, so the two functions are also held to each other.
TEST(ReadNodeAddress, CompletesShorthandFromTheAddressBefore)
{
    const NodeAddress base = { 2, 5020, 1042, 1 };
    struct AddressCase {
        const char* text;
        int has_base;
        int read;             // 1: an address, 0: none
        NodeAddress address;  // when read
        int needs_base;       // when not read
    };
    // The malformed texts come with a base, so their refusal can only be due to the text itself.
    // The three well-formed short ones without a base are the rows that expect needs_base to be 1.
    const AddressCase cases[] = {
        { "2:5020/1", 0, 1, { 2, 5020, 1, 0 }, 0 },
        { "1:2/3.4", 0, 1, { 1, 2, 3, 4 }, 0 },
        { "65535:65535/65535.65535", 0, 1, { 65535, 65535, 65535, 65535 }, 0 },
        { "77", 1, 1, { 2, 5020, 77, 0 }, 0 },          // the point is never taken from before
        { "77.3", 1, 1, { 2, 5020, 77, 3 }, 0 },
        { ".2", 1, 1, { 2, 5020, 1042, 2 }, 0 },
        { "463/1", 1, 1, { 2, 463, 1, 0 }, 0 },
        { "2:5020/1.0", 0, 1, { 2, 5020, 1, 0 }, 0 },
        { "77", 0, 0, {}, 1 },
        { ".1", 0, 0, {}, 1 },
        { "5020/1", 0, 0, {}, 1 },
        { "", 1, 0, {}, 0 },
        { ";", 1, 0, {}, 0 },
        { "uplink", 1, 0, {}, 0 },
        { "2:5020", 1, 0, {}, 0 },                      // no node
        { "2:5020/", 1, 0, {}, 0 },
        { "2:5020/1.", 1, 0, {}, 0 },
        { "2:5020/1x", 1, 0, {}, 0 },
        { "2:5020/1@fidonet", 1, 0, {}, 0 },
        { "65536", 1, 0, {}, 0 },
        { "000001", 1, 0, {}, 0 },                      // six digits
        { "-1", 1, 0, {}, 0 },
        { "2::5020/1", 1, 0, {}, 0 },
        { "..1", 1, 0, {}, 0 },
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The nines and the -1 are values no row expects, so an output that was wrongly written,
        // or never set, shows up in the checks below.
        NodeAddress address = { 9, 9, 9, 9 };
        int needs_base = -1;
        ASSERT_EQ(c.read, read_node_address(c.text, &base, c.has_base, &address, &needs_base));
        if (c.read) {
            EXPECT_EQ(c.address.zone, address.zone);
            EXPECT_EQ(c.address.net, address.net);
            EXPECT_EQ(c.address.node, address.node);
            EXPECT_EQ(c.address.point, address.point);
        } else {
            EXPECT_EQ(c.needs_base, needs_base);
            EXPECT_EQ(9u, address.zone);  // untouched
        }
    }
}

// The entry before has a point of its own, so the rows can tell an omitted point from an inherited
// one: 2:5020/1042 must come out as "1042", since leaving out the node would leave no text at all.
TEST(SpellAddress, ShortestSpellingReadsBackTheSame)
{
    const NodeAddress before = { 2, 5020, 1042, 1 };
    struct SpellingCase {
        NodeAddress address;
        bool after;  // spelt after `before`, else in full
        const char* text;
    };
    const SpellingCase cases[] = {
        { { 2, 5020, 1042, 0 }, false, "2:5020/1042" },
        { { 2, 5020, 1042, 1 }, false, "2:5020/1042.1" },
        { { 65535, 65535, 65535, 65535 }, false, "65535:65535/65535.65535" },
        { { 0, 0, 0, 0 }, false, "0:0/0" },
        { { 2, 5020, 1042, 2 }, true, ".2" },         // another point of the node
        { { 2, 5020, 1042, 0 }, true, "1042" },       // the node itself: no point is taken from before
        { { 2, 5020, 77, 0 }, true, "77" },
        { { 2, 5020, 77, 3 }, true, "77.3" },
        { { 2, 463, 1042, 1 }, true, "463/1042.1" },  // another net, the same node number
        { { 1, 5020, 1042, 1 }, true, "1:5020/1042.1" },
    };
    for (const SpellingCase& c : cases) {
        SCOPED_TRACE(c.text);
        char spelt[ADDRESS_TEXT_SIZE];
        const std::size_t length = spell_address(spelt, c.address, c.after ? &before : NULL);
        // The spelling has no terminator, so the string is built from the returned length; the
        // reader below needs the terminated copy.
        const std::string text(spelt, length);
        EXPECT_EQ(c.text, text);
        NodeAddress read = { 9, 9, 9, 9 };
        int needs_base = -1;
        // The flag c.after also serves as has_base: a spelling made in full must read without a
        // base, while a shortened one is completed from the same entry it was shortened against.
        // For example, ".2" reads back as 2:5020/1042.2.
        ASSERT_EQ(1, read_node_address(text.c_str(), &before, c.after, &read, &needs_base));
        EXPECT_EQ(c.address.zone, read.zone);
        EXPECT_EQ(c.address.net, read.net);
        EXPECT_EQ(c.address.node, read.node);
        EXPECT_EQ(c.address.point, read.point);
    }
}

}  // namespace
