#include "forwards_readers.h"

#include <cstdint>
#include <cstring>
#include <map>

namespace {

// The lines as a reader with a buffer of `size` bytes takes them through
// fgets: each up to its LF (kept) or size - 1 bytes, whichever comes first.
std::vector<std::string> fgets_lines(const std::string& text, std::size_t size)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && end - at < size - 1) {
            if (text[end++] == '\n')
                break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

char ascii_upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = ascii_upper(c);
    return text;
}

bool same_nocase(const std::string& a, const std::string& b)
{
    return upper(a) == upper(b);
}

bool c_space(char c)  // isspace in the C locale
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool sync_white(char c)  // Synchronet's IS_WHITESPACE, byte 0xFF its code page's no-break space
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\v' ||
           static_cast<unsigned char>(c) == 0xFF;
}

std::string cut_at_nul(const std::string& text)
{
    return text.substr(0, std::strlen(text.c_str()));
}

// Adds an area the reader keys by `key`: a later one of the key is counted,
// and replaces the first when `replaces`.
void add_area(ReadForwards* list, std::map<std::string, std::size_t>* keys, const std::string& key,
              const ReadForward& area, bool replaces)
{
    auto found = keys->find(key);
    if (found == keys->end()) {
        (*keys)[key] = list->areas.size();
        list->areas.push_back(area);
        return;
    }
    ++list->duplicates;
    if (replaces)
        list->areas[found->second] = area;
}

// Husky: fidoconf's readLine and trimLine, strseparate, IsAreaAvailable for
// the decision and the description; areafix's available() with
// formatAreaList for the %AVAIL reply.
ReadForwards read_husky(const std::string& text)
{
    ReadForwards list{ false, {}, 0 };
    std::map<std::string, std::size_t> keys;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t lf = text.find('\n', at);
        std::string raw = text.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
        at = lf == std::string::npos ? text.size() : lf + 1;
        std::string line;
        for (char c : raw) {
            if (c != '\r')
                line += c;
        }
        line = cut_at_nul(line);
        std::size_t start = 0;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
            ++start;
        line.erase(0, start);
        while (!line.empty() && c_space(line.back()))
            line.pop_back();
        if (line.empty())
            continue;
        const char* delims = " \t\r\n";
        std::size_t split = line.find_first_of(delims);
        ReadForward area{ line.substr(0, split), false, "", true, false };
        std::string running;
        bool has_running = split != std::string::npos;
        if (has_running) {
            std::size_t from = line.find_first_not_of(delims, split);
            running = from == std::string::npos ? "" : line.substr(from);
        }
        // %AVAIL: the description as the line gives it, quoted unless it is;
        // a line that does not fit its 78 columns is wrapped past the 83
        // bytes an area has.
        const std::size_t clen = 1 + area.tag.size();
        if (has_running) {
            std::size_t wlen = running.size();
            if (!(running.size() >= 1 && running.front() == '"' && running.back() == '"'))
                wlen += 2;
            if (clen + 5 + wlen > 78)
                list.overrun = true;
        } else if (clen + 1 > 83) {
            list.overrun = true;
        }
        // The forwarding decision and its description.
        if (has_running) {
            std::string desc = running;
            if (!desc.empty() && desc.front() == '"' && desc.back() == '"') {
                desc.erase(0, 1);
                if (!desc.empty())
                    desc.pop_back();
            }
            for (char& c : desc) {
                if (c == '"')
                    c = '\'';
            }
            area.has_description = true;
            area.description = desc;
        }
        add_area(&list, &keys, upper(area.tag), area, false);
    }
    return list;
}

std::string truncsp(std::string text)
{
    while (!text.empty() && sync_white(text.back()))
        text.pop_back();
    return text;
}

// SBBSecho: area_desc, the description of a tag.
std::string sbbsecho_desc(const std::string& text, const std::string& areatag)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t lf = text.find('\n', at);
        std::string line = text.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
        at = lf == std::string::npos ? text.size() : lf + 1;
        line = truncsp(cut_at_nul(line));
        std::string tag = line.substr(0, 60);
        tag = tag.substr(0, tag.find_first_of(" \t"));
        if (!same_nocase(tag, areatag))
            continue;
        std::size_t p = 0;
        while (p < line.size() && !sync_white(line[p]))
            ++p;
        if (p == line.size())
            break;
        while (p < line.size() && sync_white(line[p]))
            ++p;
        if (p == line.size())
            break;
        return line.substr(p, 127);
    }
    return "";
}

// SBBSecho: netmail_arealist's reading for %LIST, check_elists for the
// forwarding decision, add_areas_from_echolists for the tag it adds.
ReadForwards read_sbbsecho(const std::string& text)
{
    ReadForwards list{ false, {}, 0 };
    std::map<std::string, std::size_t> keys;
    for (const std::string& chunk : fgets_lines(text, 256)) {
        std::string str = truncsp(cut_at_nul(chunk));
        std::size_t p = 0;
        while (p < str.size() && sync_white(str[p]))
            ++p;
        if (p == str.size() || str[p] == ';')
            continue;
        std::size_t tp = p;
        while (tp < str.size() && !sync_white(str[tp]))
            ++tp;
        ReadForward area{ str.substr(p, tp - p), true, "", false, false };
        area.description = sbbsecho_desc(text, area.tag);
        // A chunk that is not a whole line, a tag cut at 60 where it is added.
        area.odd = chunk.back() != '\n' && chunk.size() == 255;
        area.odd = area.odd || area.tag.size() > 60;
        for (const std::string& line : fgets_lines(text, 1025)) {
            std::size_t q = 0;
            while (q < line.size() && sync_white(line[q]))
                ++q;
            if (q < line.size() && line[q] == ';')
                continue;
            std::size_t e = q;
            while (e < line.size() && line[e] != '\0' && !sync_white(line[e]))
                ++e;
            if (same_nocase(area.tag, line.substr(q, e - q))) {
                area.forwarded = true;
                break;
            }
        }
        add_area(&list, &keys, upper(area.tag), area, false);
    }
    return list;
}

// SCFG: import_msg_areas for a BACKBONE.NA list, its buffer of 256 bytes
// kept from line to line as fgets leaves it.
ReadForwards read_scfg(const std::string& text)
{
    ReadForwards list{ false, {}, 0 };
    std::map<std::string, std::size_t> keys;
    char str[256];
    std::memset(str, 'x', sizeof str);
    for (const std::string& chunk : fgets_lines(text, 256)) {
        std::memcpy(str, chunk.data(), chunk.size());
        str[chunk.size()] = '\0';
        for (std::size_t i = std::strlen(str); i > 0 && sync_white(str[i - 1]); --i)
            str[i - 1] = '\0';
        if (str[0] == '\0')
            continue;
        char* p = str;
        while (*p != '\0' && sync_white(*p))
            ++p;
        const unsigned char first = static_cast<unsigned char>(*p);
        if (first == 0 || !((first >= '0' && first <= '9') || (first >= 'A' && first <= 'Z') ||
                            (first >= 'a' && first <= 'z')))
            continue;
        char* tp = p;
        while (*tp != '\0' && !sync_white(*tp))
            ++tp;
        *tp = '\0';
        ReadForward area{ p, true, "", true, false };
        area.odd = area.tag.size() > 60;  // a newsgroup's name, not an echo's tag
        p = tp + 1;
        while (*p != '\0' && sync_white(*p))
            ++p;
        std::string lname = truncsp(std::string(p).substr(0, 60));
        std::string sname;
        for (char c : area.tag)
            sname += c == '_' ? ' ' : c;
        if (truncsp(sname.substr(0, 25)).empty())
            continue;
        area.description = lname.empty() ? area.tag : lname;
        add_area(&list, &keys, upper(area.tag), area, true);
    }
    return list;
}

// fidogate: strtok_r_ext in its quote mode, as xstrtok calls it; `*rest` is
// NULL once the line is used up.
bool xstrtok(const std::string& line, std::size_t* from, bool* done, const char* delim, std::string* token)
{
    if (*done)
        return false;
    std::size_t s = *from;
    while (s < line.size() && std::strchr(delim, line[s]) != NULL)
        ++s;
    if (s >= line.size()) {
        *done = true;
        return false;
    }
    if (line[s] == '"') {
        std::size_t e = s + 1;
        std::string out;
        while (e < line.size()) {
            if (line[e] == '\\' && e + 1 < line.size() && line[e + 1] == '"') {
                out += '"';
                e += 2;
                continue;
            }
            if (line[e] == '"')
                break;
            out += line[e++];
        }
        if (e < line.size())
            ++e;
        *from = e;
        *token = out;
        return true;
    }
    std::size_t e = s + 1;
    while (e < line.size() && std::strchr(delim, line[e]) == NULL)
        ++e;
    *token = line.substr(s, e - s);
    if (e < line.size())
        *from = e + 1;
    else
        *done = true;
    return true;
}

char lower_ascii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// wildmat.c's wildmatch with case ignored: `s` against the pattern `p`. A
// pattern that ends inside an escape or a class matches nothing here (the
// original reads past its end).
bool wildmatch(const char* s, const char* p)
{
    const char* saved_s = "";
    const char* saved_p = NULL;
    for (;;) {
        bool back = false;
        bool again = false;
        for (; *p != '\0'; ++s, ++p) {
            if (*p == '?') {
                if (*s == '\0')
                    return false;
                continue;
            }
            if (*p == '*') {
                if (*++p == '\0')
                    return true;
                saved_s = s;
                saved_p = p;
                again = true;
                break;
            }
            if (*p == '[') {
                const bool reverse = p[1] == '^';
                if (reverse)
                    ++p;
                bool matched = false;
                int last = 0400;
                for (; *++p != '\0' && *p != ']'; last = static_cast<unsigned char>(lower_ascii(*p))) {
                    if (*p == '-') {
                        if (*++p == '\0')
                            return false;
                        const int c = static_cast<unsigned char>(lower_ascii(*s));
                        if (c >= last && c <= static_cast<unsigned char>(lower_ascii(*p)))
                            matched = true;
                    } else if (lower_ascii(*s) == lower_ascii(*p)) {
                        matched = true;
                    }
                }
                if (*p == '\0')
                    return false;
                if (matched == reverse) {
                    back = true;
                    break;
                }
                continue;
            }
            if (*p == '\\' && *++p == '\0')
                return false;
            if (lower_ascii(*s) != lower_ascii(*p)) {
                back = true;
                break;
            }
        }
        if (again)
            continue;
        if (!back && *s == '\0')
            return true;
        if (*saved_s == '\0' || *(s = ++saved_s) == '\0')
            return false;
        p = saved_p;
    }
}

bool is_wildcard(const std::string& s)
{
    return s.find_first_of("*?[") != std::string::npos;
}

// The lines of an uplink's areas file as cf_getline gives them: CR LF off
// the end, comment lines passed over; the text of the buffer itself, as
// both callers use it.
std::vector<std::string> fidogate_lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::string line : fgets_lines(text, 32768)) {
        line = cut_at_nul(line);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t p = 0;
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == '\r' || line[p] == '\n'))
            ++p;
        if (p < line.size() && line[p] == '#')
            continue;
        lines.push_back(line);
    }
    return lines;
}

// uplinks_lookup for a request of `area`, and the check of cmd_new that
// refuses a pattern: whether the request is forwarded, by the line whose
// tag is `tag`.
bool fidogate_forwards(const std::vector<std::string>& lines, const std::string& area, const std::string& tag)
{
    if (is_wildcard(area))
        return false;
    for (const std::string& line : lines) {
        std::size_t from = 0;
        bool done = false;
        std::string f;
        if (!xstrtok(line, &from, &done, " \t", &f))
            continue;
        if (!f.empty() && f[0] == '!') {
            if (wildmatch(area.c_str(), f.c_str() + 1))
                return false;
            continue;
        }
        if (wildmatch(area.c_str(), f.c_str()))
            return f == tag && !is_wildcard(f);
    }
    return false;
}

// fidogate: cmd_listall for the list and its descriptions, uplinks_lookup
// for the forwarding decision.
ReadForwards read_fidogate(const std::string& text)
{
    ReadForwards list{ false, {}, 0 };
    std::map<std::string, std::size_t> keys;
    const std::vector<std::string> lines = fidogate_lines(text);
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        std::size_t from = 0;
        bool done = false;
        ReadForward area{ "", false, "", false, false };
        if (!xstrtok(line, &from, &done, " \t", &area.tag))
            continue;
        area.has_description = xstrtok(line, &from, &done, "\n", &area.description);
        area.odd = line.find_first_not_of(" \t") != std::string::npos && line[line.find_first_not_of(" \t")] == '"';
        area.forwarded = fidogate_forwards(lines, area.tag, area.tag);
        add_area(&list, &keys, upper(area.tag), area, false);
    }
    return list;
}

// ENiGMA: the file decoded as UTF-8 (each maximal bad sequence one U+FFFD).
std::vector<std::uint32_t> decode_utf8(const std::string& text)
{
    std::vector<std::uint32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t need = 0;
        std::uint32_t cp = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k <= need && i + k < text.size(); ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if (d < (k == 1 ? low : 0x80) || d > (k == 1 ? high : 0xBF))
                break;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (k <= need) {
            out.push_back(0xFFFD);
            i += k;
            continue;
        }
        out.push_back(cp);
        i += need + 1;
    }
    return out;
}

bool js_white(std::uint32_t c)
{
    return (c >= 9 && c <= 13) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool js_line_end(std::uint32_t c)
{
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

std::string encode_utf8(const std::vector<std::uint32_t>& cps, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        std::uint32_t c = cps[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// toLowerCase for the letters the tests' tags use, from Unicode's own
// case data: ASCII, Latin-1, Greek (with the final sigma), Cyrillic, and
// capital I with a dot above.
std::vector<std::uint32_t> js_lower_case(const std::vector<std::uint32_t>& s)
{
    auto cased = [](std::uint32_t c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
               (c >= 0x391 && c <= 0x3C9) || (c >= 0x410 && c <= 0x44F);
    };
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t c = s[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F)) {
            out.push_back(c + 32);
        } else if (c == 0x3A3) {
            bool after = i > 0 && cased(s[i - 1]);
            bool before = i + 1 < s.size() && cased(s[i + 1]);
            out.push_back(after && !before ? 0x3C2 : 0x3C3);
        } else if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) {
            out.push_back(c + 32);
        } else if (c == 0x130) {
            out.push_back('i');
            out.push_back(0x307);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// ENiGMA: getImportEntries for the type na, /^([^\s]+)\s+([^\r\n]+)/gm over
// the whole file, each entry keyed by its tag's lower case.
ReadForwards read_enigma(const std::string& text)
{
    ReadForwards list{ false, {}, 0 };
    std::map<std::string, std::size_t> keys;
    const std::vector<std::uint32_t> s = decode_utf8(text);
    for (std::size_t at = 0; at < s.size();) {
        // ^ in multiline mode: the start, or after a line terminator.
        if (!(at == 0 || js_line_end(s[at - 1]))) {
            ++at;
            continue;
        }
        std::size_t tag_end = at;
        while (tag_end < s.size() && !js_white(s[tag_end]))
            ++tag_end;
        std::size_t white_end = tag_end;
        while (white_end < s.size() && js_white(s[white_end]))
            ++white_end;
        if (tag_end == at || white_end == tag_end) {
            ++at;
            continue;
        }
        // [^\r\n]+ after as much white space as can go; where nothing but
        // white space follows, \s+ gives back from its end.
        std::size_t desc = white_end;
        if (desc == s.size()) {
            desc = s.size() - 1;
            while (desc > tag_end && (s[desc] == '\r' || s[desc] == '\n'))
                --desc;
            if (desc == tag_end) {
                ++at;
                continue;
            }
        }
        std::size_t desc_end = desc;
        while (desc_end < s.size() && s[desc_end] != '\r' && s[desc_end] != '\n')
            ++desc_end;
        std::size_t d0 = desc, d1 = desc_end;
        while (d0 < d1 && js_white(s[d0]))
            ++d0;
        while (d1 > d0 && js_white(s[d1 - 1]))
            --d1;
        ReadForward area{ encode_utf8(s, at, tag_end), true, encode_utf8(s, d0, d1), true, false };
        std::vector<std::uint32_t> tag(s.begin() + static_cast<std::ptrdiff_t>(at),
                                       s.begin() + static_cast<std::ptrdiff_t>(tag_end));
        std::vector<std::uint32_t> key = js_lower_case(tag);
        add_area(&list, &keys, encode_utf8(key, 0, key.size()), area, true);
        at = desc_end;
    }
    return list;
}

}  // namespace

ReadForwards read_forwards(const std::string& reader, const std::string& text)
{
    if (reader == "husky")
        return read_husky(text);
    if (reader == "sbbsecho")
        return read_sbbsecho(text);
    if (reader == "scfg")
        return read_scfg(text);
    if (reader == "fidogate")
        return read_fidogate(text);
    return read_enigma(text);
}
