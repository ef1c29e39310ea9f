// FidoNet addresses as the readers of node entries take them. This module
// owns:
// - the address (NodeAddress) and its reading in the shorthand of node
//   lists, completed from the entry before (read_node_address);
// - its shortest spelling after the entry before, for a reader that
//   completes shorthand itself (spell_address).
#ifndef TOLVANE_NODE_ADDRESS_H
#define TOLVANE_NODE_ADDRESS_H

#include <cstddef>
#include <cstdint>

// A FidoNet address; a point of 0 is none.
struct NodeAddress {
    std::uint32_t zone, net, node, point;
};

// Room for an address spelt in full: four numbers of at most five digits,
// their three separators and a dot.
constexpr std::size_t ADDRESS_TEXT_SIZE = 4 * 5 + 4;

// Reads a FidoNet address in the shorthand of node lists ("2:5020/1",
// "5020/1", "1", ".1", with ".point" after any of the first three), the
// parts it lacks taken from `*base` when `has_base` is nonzero. Each number
// has 1 to 5 digits and is at most 65535. Returns 1 and fills `*address`;
// 0 when `text` is no address (`*needs_base` then says whether it is a
// shortened one that lacked a base, `*address` is untouched).
int read_node_address(const char* text, const NodeAddress* base, int has_base, NodeAddress* address,
                      int* needs_base);

// The spelling of `address` (each number at most 65535) at `out`, which
// holds ADDRESS_TEXT_SIZE bytes, returning its length, no terminator: in
// full ("zone:net/node", ".point" after it when there is one), or, after
// the entry `before`, without the parts a reader that reads shorthand takes
// from it: "net/node" in the same zone, "node" in the same net, ".point"
// for another point of the same node. A reader takes no point from the
// entry before, so an address without one is spelt at least as "node".
std::size_t spell_address(char* out, const NodeAddress& address, const NodeAddress* before);

#endif
