// FidoNet addresses: read in the shorthand of node lists, and spelt back in
// the shortest form that reads the same after the entry before.
#include "node_address.h"

#include <charconv>
#include <cstddef>

// Turns address text into numbers and back, keeping nothing between calls, so the caller hands in
// the entry before each time. Reading parses into a local result and then fills the missing
// leading parts from the base; spelling drops the leading parts that match the entry before. Both
// sides treat a point as never inherited, which is what lets a spelt address read back the same.
static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A number of 1 to 5 digits, at most 65535, at `*text`; moves past it.
static bool read_number(const char** text, std::uint32_t* value)
{
    const char* p = *text;
    std::uint32_t number = 0;
    int digits = 0;
    // Lets a sixth digit in so that the check below can refuse the number: "000001" stops with
    // digits at 6, though its value is 1. Six digits reach at most 999999, so the sum cannot
    // overflow.
    while (is_digit(*p) && digits <= 5) {
        number = number * 10 + static_cast<std::uint32_t>(*p - '0');
        ++p;
        ++digits;
    }
    if (digits == 0 || digits > 5 || number > 65535)
        return false;
    *value = number;
    *text = p;
    return true;
}

// The numbers before the point: "zone:net/node", "net/node" or "node", and
// which of the three the text gave.
static bool read_node_part(const char** text, NodeAddress* result, bool* zone, bool* net)
{
    std::uint32_t first;
    if (!read_number(text, &first))
        return false;
    if (**text == ':') {
        ++*text;
        result->zone = first;
        *zone = true;
        if (!read_number(text, &result->net) || **text != '/')
            return false;
        *net = true;
        ++*text;
        return read_number(text, &result->node);
    }
    if (**text == '/') {
        ++*text;
        result->net = first;
        *net = true;
        return read_number(text, &result->node);
    }
    result->node = first;
    return true;
}

int read_node_address(const char* text, const NodeAddress* base, int has_base, NodeAddress* address,
                      int* needs_base)
{
    NodeAddress result = { 0, 0, 0, 0 };
    bool zone = false, net = false, node = false;
    const char* p = text;
    *needs_base = 0;
    if (*p != '.') {
        if (!read_node_part(&p, &result, &zone, &net))
            return 0;
        node = true;
    }
    if (*p == '.') {
        ++p;
        if (!read_number(&p, &result.point))
            return 0;
    }
    if (*p != '\0')
        return 0;
    // A zone is only accepted together with a net and a node, so whenever a part is missing the
    // zone is too, and it is copied without a test. With the base 2:5020/1042.1, "463/1" becomes
    // 2:463/1 and ".2" becomes 2:5020/1042.2.
    if (!zone || !net || !node) {
        if (!has_base) {
            *needs_base = 1;
            return 0;
        }
        result.zone = base->zone;
        if (!net)
            result.net = base->net;
        if (!node)
            result.node = base->node;
    }
    *address = result;
    return 1;
}

std::size_t spell_address(char* out, const NodeAddress& address, const NodeAddress* before)
{
    char* const end = out + ADDRESS_TEXT_SIZE;
    char* p = out;
    // Each flag forces the ones after it, because a new zone or net makes the smaller numbers mean
    // something else. After 2:5020/1042.1, the address 2:463/1042.1 is spelt "463/1042.1",
    // although the node number is the same.
    const bool zone = before == NULL || address.zone != before->zone;
    const bool net = zone || address.net != before->net;
    const bool node = net || address.node != before->node || address.point == 0;
    if (zone) {
        p = std::to_chars(p, end, address.zone).ptr;
        *p++ = ':';
    }
    if (net) {
        p = std::to_chars(p, end, address.net).ptr;
        *p++ = '/';
    }
    if (node)
        p = std::to_chars(p, end, address.node).ptr;
    if (address.point != 0) {
        *p++ = '.';
        p = std::to_chars(p, end, address.point).ptr;
    }
    return static_cast<std::size_t>(p - out);
}
