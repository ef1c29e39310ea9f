/*
 * Turns the text of an areas.bbs file into the areas that one named reader would take from it;
 * read_areas_bbs picks the model. Each model cuts the text by its own rules, into lines or
 * fixed-size chunks, or, in read_enigma, by scanning it whole, and appends a ReadArea for what it
 * accepts. The models that read nodes pass each entry through partial_address and store the result
 * in full with address_text, so lists from different readers can be compared as text. Nothing
 * outlives a call, but within one the origin flag carries from line to line and the last address
 * from entry to entry, so input must be taken in order.
 */
#include "areas_readers.h"

#include <cctype>
#include <cstring>

namespace {

// The zone, net and node a node reader starts from before the first entry:
// its own address, which a form must never lean on.
const int OWN_ZONE = 9, OWN_NET = 99, OWN_NODE = 999;

// Compares bytes directly instead of asking the locale, so a byte above 0x7F is never a blank
// here, whatever the sign of char.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string upper(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 0x7F have where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The offset must not exceed text.size(), or the unsigned subtraction below wraps and the loop
// reads past the end. An offset equal to the size is fine: nothing is left, so a word of one
// letter or more does not match.
bool starts_nocase(const std::string& text, std::size_t at, const char* word)
{
    std::size_t n = std::strlen(word);
    if (text.size() - at < n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(text[at + i])) != std::toupper(static_cast<unsigned char>(word[i])))
            return false;
    }
    return true;
}

// The chunks a C reader gets with fgets and a buffer of `size`: up to size - 1
// bytes, or through the next LF.
std::vector<std::string> chunks(const std::string& text, std::size_t size)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t lf = text.find('\n', at);
        std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
        // With size 255, a line of 300 bytes and its LF comes out as chunks of 254 and 47 bytes,
        // and the callers treat the second as a line of its own. The size must be at least 2: with
        // 1 the chunk would be empty and the loop would not advance.
        if (end - at > size - 1)
            end = at + size - 1;
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

// Splits at LF with no length limit. The LF is dropped but a CR before it stays for the caller to
// remove. Empty lines are kept, while a LF at the very end of the text adds no extra empty line.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t lf = text.find('\n', at);
        if (lf == std::string::npos)
            lf = text.size();
        out.push_back(text.substr(at, lf - at));
        at = lf + 1;
    }
    return out;
}

// The C runtime's integer reading of a board number: blanks, a sign, digits.
long leading_number(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    // Reading stops once the value reaches 100000000, so the result is at most 999999999 and fits
    // a 32-bit long. Trailing text is ignored: "12abc" gives 12, while "/var" and "0" both give 0,
    // which callers take as no board.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 100000000)
        value = value * 10 + (text[i++] - '0');
    return negative ? -value : value;
}

struct Address {
    int zone, net, node, point;
};

// Point 0 is left out, so an entry written 2:5020/1.0 and one written 2:5020/1 give the same text.
std::string address_text(const Address& a)
{
    std::string text = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
    if (a.point > 0)
        text += "." + std::to_string(a.point);
    return text;
}

// A partial Z:N/F.P as the node readers take it, the parts it lacks from
// `before`; false when it is no address.
bool partial_address(const std::string& text, const Address& before, Address* out)
{
    int values[4] = { -1, -1, -1, -1 };  // zone, net, node, point
    std::size_t i = 0;
    auto number = [&](int* value) {
        std::size_t start = i;
        long v = 0;
        // The limit keeps the value below 10000000. Digits beyond it stay unread, and the check
        // that the whole text was used then rejects the address.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && v < 1000000)
            v = v * 10 + (text[i++] - '0');
        if (i == start)
            return false;
        *value = static_cast<int>(v);
        return true;
    };
    // What the first number means is known only from the separator after it: a zone before ':', a
    // net before '/', a node before '.' or at the end. It is held in first until then, and
    // has_first is cleared once it has been placed.
    int first = -1;
    bool has_first = number(&first);
    if (i < text.size() && text[i] == ':') {
        ++i;
        if (!has_first || !number(&values[1]))
            return false;
        values[0] = first;
        has_first = false;
    }
    if (i < text.size() && text[i] == '/') {
        ++i;
        if (has_first) {
            values[1] = first;
            has_first = false;
        }
        if (!number(&values[2]))
            return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (has_first) {
            values[2] = first;
            has_first = false;
        }
        if (!number(&values[3]))
            return false;
    }
    if (has_first)
        values[2] = first;
    if (i != text.size())
        return false;
    Address a = { values[0], values[1], values[2], values[3] };
    // Parts are borrowed from the left only. After 2:5020/1, "24" becomes 2:5020/24 and "5030/7"
    // becomes 2:5030/7, but "2:5020" names its own zone, so its missing node is not borrowed and
    // the address fails below.
    if (a.zone < 0) {
        a.zone = before.zone;
        if (a.net < 0) {
            a.net = before.net;
            if (a.node < 0)
                a.node = before.node;
        }
    }
    // A missing point is 0 and is never taken from the address before.
    if (a.point < 0)
        a.point = 0;
    // A part can still be -1 when the address before did not have it either, as with a bare node
    // at the start of a list whose net is unknown.
    if (a.zone < 0 || a.net < 0 || a.node < 0)
        return false;
    *out = a;
    return true;
}

// Works on chunks of up to 254 bytes: passes over comments and pass-through lines, tries for an
// origin, then takes path, tag and an optional JAM word. Node entries after the tag are not read,
// so nodes stays empty.
ReadFile read_golded(const std::string& text)
{
    ReadFile file = { true, false, "", {} };
    bool first_line = true;
    for (std::string buf : chunks(text, 255)) {
        std::size_t p = 0;
        while (p < buf.size() && is_space(buf[p]))
            ++p;
        if (p == buf.size() || std::strchr(";%-#@", buf[p]) != NULL || starts_nocase(buf, p, "P ") ||
            starts_nocase(buf, p, "PASSTHRU"))
            continue;
        std::size_t comment = buf.find(';', p);
        if (comment != std::string::npos)
            buf.resize(comment);
        if (first_line) {
            // The search starts after the first byte, so a '!' that marks a JAM path at the start
            // of the line does not make it an origin line.
            std::size_t bang = buf.find('!', p + 1);
            if (bang != std::string::npos) {
                file.has_origin = true;
                file.origin = buf.substr(p, bang - p);
                continue;
            }
        }
        // Cleared only past the skips and the origin test, so comments and blank lines ahead of
        // the origin do not use up its chance.
        first_line = false;
        std::size_t path_end = p;
        while (path_end < buf.size() && !is_space(buf[path_end]))
            ++path_end;
        std::size_t tag_start = path_end;
        while (tag_start < buf.size() && is_space(buf[tag_start]))
            ++tag_start;
        if (tag_start == buf.size())
            continue;
        std::size_t tag_end = tag_start;
        while (tag_end < buf.size() && !is_space(buf[tag_end]))
            ++tag_end;
        std::size_t rest = tag_end;
        while (rest < buf.size() && is_space(buf[rest]))
            ++rest;
        std::string path = buf.substr(p, path_end - p);
        // The JAM word is turned into the '!' mark before the board test. A path "12" followed by
        // JAM becomes "!12", whose leading number is 0, so it is a JAM base with path "12" and not
        // board 12.
        if (starts_nocase(buf, rest, "JAM"))
            path = "!" + path;
        ReadArea area = { buf.substr(tag_start, tag_end - tag_start).substr(0, 80), "", 'M', {}, false };
        if (leading_number(path) != 0) {
            area.base = 'B';
        } else if (path[0] == '$' || path[0] == '!') {
            area.base = path[0] == '$' ? 'S' : 'J';
            area.path = path.substr(1);
        } else {
            area.path = path;
        }
        file.areas.push_back(area);
    }
    return file;
}

// The separators of the editor's tokens: blanks, tabs, line ends, commas,
// and the string's end itself.
bool msged_separator(const char* s)
{
    return *s == '\0' || std::strchr(" ,\r\t\n", *s) != NULL;
}

// Up to `count` tokens of `s`, quoted ones whole, a ';' ending them.
std::vector<std::string> msged_tokens(std::string text, int count)
{
    std::vector<std::string> tokens;
    // The added NUL lets the scan below run on a plain pointer without a length. Tokens are cut by
    // writing NULs into this private copy, and each is copied out as a C string.
    text.push_back('\0');
    char* s = &text[0];
    while (static_cast<int>(tokens.size()) < count) {
        while (*s != '\0' && msged_separator(s))
            ++s;
        // A ';' counts only where a token would begin, so "a;b" stays one token.
        if (*s == ';')
            break;
        char* start;
        if (*s == '"') {
            start = ++s;
            while (*s != '\0' && *s != '"')
                ++s;
            if (*s == '"')
                *s++ = '\0';
        } else {
            start = s;
            while (!msged_separator(s))
                ++s;
        }
        bool end = *s == '\0';
        // One byte after the token is overwritten and passed over, whatever it is. For a quoted
        // token that is the byte after the closing quote, not the quote itself.
        if (!end)
            *s++ = '\0';
        tokens.push_back(start);
        if (end)
            break;
    }
    return tokens;
}

// Works on chunks of up to 1023 bytes. A tag is raised to upper case, and tokens after it are
// ignored, so nodes stays empty.
ReadFile read_msged(const std::string& text)
{
    ReadFile file = { true, false, "", {} };
    bool origin_pending = true;
    for (const std::string& buf : chunks(text, 1024)) {
        if (buf[0] == '\r' || buf[0] == '\n')
            continue;
        std::size_t p = 0;
        while (p < buf.size() && is_space(buf[p]))
            ++p;
        if (p < buf.size() && std::strchr(";-#", buf[p]) != NULL)
            continue;
        // Any line with a '!' serves until one has been taken, even after area lines. A first
        // "!/jam/x TAG" is therefore read as an origin line with an empty origin, and only later
        // lines can mark a JAM base this way.
        if (origin_pending && buf.find('!') != std::string::npos) {
            file.has_origin = true;
            file.origin = buf.substr(0, buf.rfind('!'));
            origin_pending = false;
            continue;
        }
        // Built with the Husky message API (version 2), it reads '!' as a
        // JAM base.
        char base = p < buf.size() && buf[p] == '$' ? 'S' : p < buf.size() && buf[p] == '!' ? 'J' : 'M';
        // The base mark is passed over before splitting, so it is not part of the path.
        std::vector<std::string> tokens = msged_tokens(buf.substr(p + (base != 'M' ? 1 : 0)), 4);
        if (tokens.size() < 2)
            continue;
        ReadArea area = { upper(tokens[1]), "", base, {}, false };
        if (leading_number(tokens[0]) != 0)
            area.base = 'B';
        else
            area.path = tokens[0];
        file.areas.push_back(area);
    }
    return file;
}

// Has no origin test: "Board ! Sysop" is read as an area with path "Board" and tag "!". Lines are
// taken at full length.
ReadFile read_gossiped(const std::string& text)
{
    ReadFile file = { true, false, "", {} };
    for (std::string line : lines(text)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Runs of bytes other than blanks and quotes, "..." whole, or '
        // and what follows up to the next ' .
        std::vector<std::string> fields;
        std::size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            // strchr also finds the terminating NUL, so a NUL byte counts as a blank here and in
            // the run below. The two sets must agree, or a run could take no bytes and the loop
            // would stand still.
            if (std::strchr(" \t\n\f\r", c) != NULL) {
                ++i;
            } else if (c == '"') {
                std::size_t close = line.find('"', i + 1);
                // A quote with no partner is dropped, and the text after it is read as ordinary
                // fields.
                if (close == std::string::npos) {
                    ++i;
                } else {
                    // The field keeps both its quotes, so a quoted path or tag is stored with
                    // them.
                    fields.push_back(line.substr(i, close + 1 - i));
                    i = close + 1;
                }
            } else if (c == '\'') {
                std::size_t close = line.find('\'', i + 1);
                if (close == std::string::npos)
                    close = line.size();
                fields.push_back(line.substr(i, close - i));
                // The closing ' is not consumed and opens the next field. With 'a b' TAG, the
                // first field is 'a b without its closing mark, and the second is the mark, the
                // blank and TAG.
                i = close;
            } else {
                std::size_t start = i;
                while (i < line.size() && std::strchr(" \t\n\f\r\"'", line[i]) == NULL)
                    ++i;
                fields.push_back(line.substr(start, i - start));
            }
        }
        if (fields.size() < 2 || fields[0].size() < 3 || fields[0][0] == ';')
            continue;
        ReadArea area = { fields[1], fields[0], 'M', {}, false };
        if (fields[0][0] == '$' || fields[0][0] == '!') {
            area.base = fields[0][0] == '$' ? 'S' : 'J';
            area.path = fields[0].substr(1);
        }
        file.areas.push_back(area);
    }
    return file;
}

// The gateway's tokens: blank-separated, one in double quotes whole, \"
// standing for a quote inside.
std::vector<std::string> fidogate_tokens(const std::string& line)
{
    std::vector<std::string> tokens;
    const char* delims = " \t\r\n";
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && std::strchr(delims, line[i]) != NULL)
            ++i;
        if (i >= line.size())
            break;
        std::string token;
        if (line[i] == '"') {
            ++i;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
                    token += '"';
                    i += 2;
                } else if (line[i] == '"') {
                    break;
                } else {
                    token += line[i++];
                }
            }
            // Only the closing quote is passed over, with no blank required after it, so "a"b
            // gives two tokens. Without a closing quote the token runs to the end of the line.
            if (i < line.size())
                ++i;
        } else {
            while (i < line.size() && std::strchr(delims, line[i]) == NULL)
                token += line[i++];
        }
        tokens.push_back(token);
    }
    return tokens;
}

ReadFile read_fidogate(const std::string& text)
{
    ReadFile file = { true, false, "", {} };
    // Its global buffer of 32 KiB.
    std::vector<std::string> all = chunks(text, 32 * 1024);
    for (std::size_t n = 0; n < all.size(); ++n) {
        std::string line = all[n];
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        // The first chunk is the origin whatever it holds, so an area written there is not read as
        // one.
        if (n == 0) {
            file.has_origin = true;
            file.origin = line;
            continue;
        }
        std::vector<std::string> tokens = fidogate_tokens(line);
        if (tokens.size() < 2)
            continue;
        ReadArea area = { tokens[1], tokens[0], '-', {}, false };
        if (!area.path.empty() && area.path[0] == '#') {
            area.base = 'P';
            area.path.erase(0, 1);
        }
        // Only the zone is known at the start of each list, so a first entry "5020/1" becomes
        // 9:5020/1 and a bare "24" is no address. From then on each entry leans on the one before:
        // "2:5020/1 2 .3" gives 2:5020/1, 2:5020/2 and 2:5020/2.3.
        Address before = { OWN_ZONE, -1, -1, -1 };
        for (std::size_t t = 2; t < tokens.size(); ++t) {
            std::string entry = tokens[t];
            // A third token that starts with '-' also fails the address test below, so such an
            // area ends up with no nodes.
            if (t == 2 && entry[0] == '-')
                area.odd = true;
            if (entry[0] == 'P') {
                area.odd = true;
                entry.erase(0, 1);
            }
            Address a;
            if (!partial_address(entry, before, &a)) {
                area.odd = true;  // the list ends here
                break;
            }
            area.nodes.push_back(address_text(a));
            before = a;
        }
        file.areas.push_back(area);
    }
    return file;
}

// ^[^\s]+\s+([^\s]+)\s+([^\n]+)$ over the whole file, every line start a
// place to begin, as the import matches it.
ReadFile read_enigma(const std::string& text)
{
    ReadFile file = { true, false, "", {} };
    std::size_t start = 0;
    const std::size_t n = text.size();
    auto line_start = [&](std::size_t at) { return at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r'; };
    while (start < n) {
        std::size_t p = start;
        bool matched = false;
        std::size_t end = 0;
        std::string tag, uplinks;
        if (line_start(p)) {
            std::size_t a = p;
            while (a < n && !is_space(text[a]))
                ++a;
            std::size_t b = a;
            while (b < n && is_space(text[b]))
                ++b;
            std::size_t c = b;
            while (c < n && !is_space(text[c]))
                ++c;
            // These blanks may include line ends, so an area without entries takes the next line
            // as its uplinks. In "/a ONE" followed by "/b TWO 2:5020/1", the second line becomes
            // the entries of ONE, and "/b" then makes the import fail.
            std::size_t d = c;
            while (d < n && is_space(text[d]))
                ++d;
            if (a > p && b > a && c > b && d > c) {
                // The blanks before the entries give back what the rest
                // needs: it must start on a byte other than a LF.
                std::size_t rest = d;
                // Stepping back happens only when the blanks run to the end of the text, since d
                // otherwise stands on a non-blank byte. At least one blank after the tag is kept
                // as the separator.
                while (rest > c + 1 && (rest == n || text[rest] == '\n'))
                    --rest;
                if (rest < n && text[rest] != '\n') {
                    end = text.find('\n', rest);
                    if (end == std::string::npos)
                        end = n;
                    matched = true;
                    tag = text.substr(b, c - b);
                    uplinks = text.substr(rest, end - rest);
                }
            }
        }
        if (!matched) {
            // Moves on one byte, not one line, because a CR also makes a line start.
            ++start;
            continue;
        }
        ReadArea area = { tag, "", '-', {}, false };
        std::string entry;
        // The added blank makes the loop below close the last entry like the others.
        uplinks += ' ';
        for (char ch : uplinks) {
            if (is_space(ch) || ch == ',') {
                if (!entry.empty()) {
                    // 2D up to 5D, with the node present, or the import stops.
                    Address a;
                    Address none = { -1, -1, -1, -1 };
                    bool zone = entry.find(':') != std::string::npos;
                    bool node = entry.find('/') != std::string::npos;
                    if (!zone || !node || !partial_address(entry, none, &a))
                        file.imported = false;
                    else
                        area.nodes.push_back(address_text(a));
                }
                entry.clear();
            } else {
                entry += ch;
            }
        }
        // A refusal does not end the reading: imported stays false, and the areas are still
        // collected to the end of the text.
        if (area.nodes.empty())
            file.imported = false;
        file.areas.push_back(area);
        start = end;
    }
    return file;
}

ReadFile read_squish(const std::string& text)
{
    ReadFile file = { true, false, "", {} };
    bool origin_seen = false;
    for (std::string line : chunks(text, 4095)) {
        std::size_t comment = line.find(';');
        if (comment != std::string::npos)
            line.resize(comment);
        // Only LFs are removed. A CR stays in the last token, so an entry 2:5020/1 before CR LF is
        // no address here and sets odd.
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (line.empty())
            continue;
        if (!origin_seen) {
            // Set by the first line that is not empty once its comment is cut, with or without a
            // '!', so no later line can be the origin.
            origin_seen = true;
            if (line.find('!') != std::string::npos) {
                file.has_origin = true;
                file.origin = line.substr(0, line.rfind('!'));
                continue;
            }
        }
        std::vector<std::string> tokens;
        std::string token;
        for (char ch : line + " ") {
            if (std::strchr(" \t\n;", ch) != NULL) {
                if (!token.empty())
                    tokens.push_back(token);
                token.clear();
            } else {
                token += ch;
            }
        }
        std::size_t t = 0;
        ReadArea area = { "", "", 'M', {}, false };
        std::string path = t < tokens.size() ? tokens[t++] : "";
        // Marks may be stacked or stand apart from the path: "$ /x TAG" reads like "$/x TAG",
        // since an emptied token is replaced by the next one. Pass-through wins in either order,
        // so both "$#/x" and "#$/x" give base 'P'.
        while (!path.empty() && (path[0] == '$' || path[0] == '#')) {
            area.base = path[0] == '$' ? (area.base == 'P' ? 'P' : 'S') : 'P';
            path.erase(0, 1);
            if (path.empty())
                path = t < tokens.size() ? tokens[t++] : "";
        }
        if (t >= tokens.size() || path.empty())
            continue;
        area.path = path;
        area.tag = upper(tokens[t++]);
        // Starts afresh for each area, so an entry that relies on the reader's own address shows:
        // a first "24" becomes 9:99/24.
        Address last = { OWN_ZONE, OWN_NET, OWN_NODE, 0 };
        for (; t < tokens.size(); ++t) {
            last.point = 0;
            const std::string& s = tokens[t];
            Address a;
            // An entry must start with a digit or a point, so "/5" is refused although
            // partial_address would take it. A refused entry sets odd and leaves last alone, and
            // the entries after it are still read, unlike in read_fidogate.
            if ((std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.') && partial_address(s, last, &a)) {
                area.nodes.push_back(address_text(a));
                last = a;
            } else {
                area.odd = true;
            }
        }
        file.areas.push_back(area);
    }
    return file;
}

}  // namespace

// A name that matches none of the tests, a misspelt one included, is read by the Squish rules and
// raises no error.
ReadFile read_areas_bbs(const std::string& reader, const std::string& text)
{
    if (reader == "golded")
        return read_golded(text);
    if (reader == "msged")
        return read_msged(text);
    if (reader == "gossiped")
        return read_gossiped(text);
    if (reader == "fidogate")
        return read_fidogate(text);
    if (reader == "enigma")
        return read_enigma(text);
    return read_squish(text);
}
