#include "reference_tokens.h"

// The rules, one by one:
// - blanks (space, tab) before a token are passed over;
// - a token that opens with a double quote is quoted: the quote is not part
//   of it, and a blank is ordinary text inside it;
// - the token ends at the line's LF or NUL, at a blank (plain token) or at a
//   double quote (quoted token), or when limit - 1 bytes are stored;
// - a backslash stores the byte after it, whatever it is, unless that byte is
//   the LF or the NUL: then the backslash is stored itself;
// - one blank or double quote where the token ended is stepped over;
// - a token was taken when a byte was stored or the token was quoted;
// - the limit cut the token when it ended on the limit before a byte that
//   would have been stored.
int reference_token(const char* line, std::uint32_t limit, std::int32_t* position, std::string* token,
                    ReferenceNotes* notes)
{
    ReferenceNotes noticed = { false, false };
    token->clear();
    if (notes != NULL)
        *notes = noticed;
    if (limit == 0)
        return 0;
    std::int32_t at = *position;
    while (line[at] == ' ' || line[at] == '\t')
        at = at + 1;
    bool quoted = false;
    if (line[at] == '"') {
        quoted = true;
        at = at + 1;
    }
    for (;;) {
        char c = line[at];
        if (c == '\n' || c == '\0')
            break;
        if (!quoted && (c == ' ' || c == '\t'))
            break;
        if (quoted && c == '"')
            break;
        if (token->size() == limit - 1) {
            noticed.cut = true;
            break;
        }
        if (c == '\\') {
            char next = line[at + 1];
            if (next == '\n' || next == '\0') {
                token->push_back('\\');
                at = at + 1;
            } else {
                if (next != '\\' && next != '"' && next != ' ' && next != '\t')
                    noticed.odd_escape = true;
                token->push_back(next);
                at = at + 2;
            }
            continue;
        }
        token->push_back(c);
        at = at + 1;
    }
    if (line[at] == ' ' || line[at] == '\t' || line[at] == '"')
        at = at + 1;
    *position = at;
    if (notes != NULL)
        *notes = noticed;
    return (quoted || !token->empty()) ? 1 : 0;
}
