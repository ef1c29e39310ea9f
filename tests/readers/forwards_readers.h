// Plain models of five programs that read a forwards list, each written from
// that program's own reading of the list (how much of a line it takes, what
// it passes over, where it ends a tag, what it makes of the rest of the
// line, how it compares tags), for the tests alone. They share no code with
// Quillet, so a form that Quillet gets wrong shows as an area these read
// wrong.
#ifndef TESTS_READERS_FORWARDS_READERS_H
#define TESTS_READERS_FORWARDS_READERS_H

#include <string>
#include <vector>

// What a reader made of one area of the list.
struct ReadForward {
    std::string tag;          // as the reader keeps it
    bool has_description;     // false: it shows none (husky and fidogate only)
    std::string description;  // what it shows, as it shows it
    bool forwarded;           // its forwarding decision for a request of this tag says yes
    bool odd;                 // the reader keeps the area otherwise than its line says
                              // (cut tag, a tag read as a pattern or a newsgroup)
};

struct ReadForwards {
    bool overrun;  // husky's %AVAIL reply writes past its buffer
    std::vector<ReadForward> areas;  // in the order the reader lists them, each tag once as
                                     // the reader keys it (a later area of a tag replacing
                                     // or joining the first as the reader does)
    int duplicates;  // lines of a tag the reader had read already
};

// The reader named as Quillet's --for names it, reading the list `text`.
ReadForwards read_forwards(const std::string& reader, const std::string& text);

#endif
