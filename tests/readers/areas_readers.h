// Plain models of seven programs that read an areas.bbs file, each written
// from that program's own rules for reading the file (how much of a line it
// takes, what it passes over, how it splits fields and marks a base, how it
// reads node entries), for the tests alone. They share no code with Tolvane,
// so a form that Tolvane gets wrong shows as an area these read wrong.
#ifndef TESTS_READERS_AREAS_READERS_H
#define TESTS_READERS_AREAS_READERS_H

#include <string>
#include <vector>

// What a reader made of one area line.
struct ReadArea {
    std::string tag;
    std::string path;                // as the reader keeps it ("" where it reads none)
    char base;                       // 'M' *.MSG, 'J' JAM, 'S' Squish, 'B' a board, 'P' pass-through,
                                     // '-' where the reader reads no base type
    std::vector<std::string> nodes;  // each "zone:net/node" or "zone:net/node.point"
    bool odd;                        // something on the line the reader takes for more than an entry,
                                     // or (scfg) a tag it keeps as no echo tag
};

struct ReadFile {
    bool imported;   // false: the reader refuses the whole file
    bool has_origin;
    std::string origin;
    std::vector<ReadArea> areas;
};

// The reader named as Tolvane's --for names it, reading `text`. The node
// readers start from an own address (9:99/999) that no form may lean on.
ReadFile read_areas_bbs(const std::string& reader, const std::string& text);

#endif
