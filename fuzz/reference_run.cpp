#include "reference_run.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "reference_tokens.h"

#ifndef TOOLS_VERSION
#error "TOOLS_VERSION comes from the build"
#endif

static char upper(char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    return c;
}

// `a` and `b` are the same text, ASCII letters compared without case.
static bool same_text(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == '\0' || upper(a[i]) != upper(b[i]))
            return false;
    }
    return b[i] == '\0';
}

// The first 8 bytes of `tag` are "DEFAULT_" without case, or it is
// "DEFAULT": a template area, never written.
static bool template_tag(const std::string& tag)
{
    if (same_text(tag, "DEFAULT"))
        return true;
    if (tag.size() < 8)
        return false;
    return same_text(tag.substr(0, 8), "DEFAULT_");
}

// The group letter is one of the GROUP option's letters, ASCII letters
// without case. The letter 0 (no group) is none of them.
static bool in_groups(char group, const char* groups)
{
    for (std::size_t i = 0; groups[i] != '\0'; ++i) {
        if (upper(groups[i]) == upper(group))
            return true;
    }
    return false;
}

static bool is_help_word(const std::string& word)
{
    return word == "?" || word == "--help" || word == "-h" || word == "/?" || word == "--version";
}

// The readers --for names, as the option's message lists them: each tool
// its own.
static const char* const TOLVANE_READER_NAMES[] = { "golded", "msged", "gossiped", "fidogate", "enigma", "squish", "scfg", NULL };
static const char* const QUILLET_READER_NAMES[] = { "husky", "sbbsecho", "scfg", "fidogate", "enigma", NULL };

// Takes "--for NAME" and "--for=NAME" out of the arguments, wherever they
// stand, the last one deciding: the indices in argv of the others go to
// `*kept`, the reader to `*form`. Returns the message of a missing or
// unknown name (the first one met), or "".
static std::string take_reader(ReferenceTool tool, int argc, const char* const* argv, std::vector<int>* kept,
                               std::string* form)
{
    const char* const* readers = tool == REFERENCE_TOLVANE ? TOLVANE_READER_NAMES : QUILLET_READER_NAMES;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        std::string name;
        if (word == "--for") {
            if (i + 1 < argc) {
                name = argv[i + 1];
                i = i + 1;
            }
        } else if (word.compare(0, 6, "--for=") == 0) {
            name = word.substr(6);
        } else {
            kept->push_back(i);
            continue;
        }
        if (name.empty())
            return "No reader given after --for\n";
        bool known = false;
        for (std::size_t r = 0; readers[r] != NULL; ++r) {
            if (same_text(name, readers[r])) {
                *form = readers[r];
                known = true;
            }
        }
        if (!known) {
            std::string all;
            for (std::size_t r = 0; readers[r] != NULL; ++r) {
                if (r > 0)
                    all += readers[r + 1] == NULL ? " or " : ", ";
                all += readers[r];
            }
            return "Unknown reader " + name + ": use " + all + "\n";
        }
    }
    return "";
}

std::string reference_parse(ReferenceTool tool, int argc, const char* const* argv, ReferenceArgs* args)
{
    args->prefs = 0;
    args->output = 0;
    args->groups = 0;
    args->nodesc = false;
    args->form = "";
    args->help = 0;
    args->third = 0;
    std::vector<int> kept;
    std::string message = take_reader(tool, argc, argv, &kept, &args->form);
    if (!message.empty())
        return message;
    if (kept.size() == 1 && is_help_word(argv[kept[0]])) {
        args->help = kept[0];
        return "";
    }
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const int i = kept[k];
        std::string word = argv[i];
        if (same_text(word, "GROUP")) {
            if (k + 1 == kept.size())
                return "No argument for GROUP\n";
            k = k + 1;
            args->groups = kept[k];
        } else if (tool == REFERENCE_QUILLET && same_text(word, "NODESC")) {
            args->nodesc = true;
        } else if (args->prefs == 0) {
            args->prefs = i;
        } else if (args->output == 0) {
            args->output = i;
        } else {
            args->third = i;
            return "Too many arguments\n";
        }
    }
    return "";
}

bool reference_form_header(ReferenceTool tool, const std::string& reader)
{
    return tool == REFERENCE_TOLVANE && reader != "fidogate" && reader != "enigma";
}

bool reference_form_origin(ReferenceTool tool, const std::string& reader)
{
    return tool == REFERENCE_TOLVANE && reader != "gossiped" && reader != "enigma" && reader != "scfg";
}

std::size_t reference_form_line_limit(const std::string& reader)
{
    if (reader == "golded")
        return 254;
    if (reader == "msged")
        return 1023;
    if (reader == "squish")
        return 4094;
    return 32767;
}

std::string reference_form_origin_stop(const std::string& reader)
{
    return reader == "golded" ? "(areas)" : "";
}

bool reference_taken_for_origin(const std::string& line)
{
    return line.size() > 1 && line.find('!', 1) != std::string::npos;
}

std::string reference_shown(const std::string& text)
{
    std::string shown;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == 0x7F) {
            shown += "^?";
        } else if (byte < 0x20) {
            shown += '^';
            shown += static_cast<char>(byte + 0x40);
        } else {
            shown += c;
        }
    }
    return shown;
}

// A line of the configuration as the tools read it: a part of a physical
// line, which ends after its LF or after 3999 bytes, whichever comes first;
// its text ends at its first NUL, and a text that ends in CR LF ends in LF
// alone.
struct PrefsLine {
    std::string text;
    int number;    // the physical line's, from 1
    bool overlong; // the physical line holds more than 3999 bytes before its LF
};

static std::vector<PrefsLine> prefs_lines(const std::string& bytes)
{
    std::vector<PrefsLine> lines;
    std::size_t at = 0;
    int number = 0;
    while (at < bytes.size()) {
        // The physical line, its LF included when it has one.
        number = number + 1;
        std::string physical;
        while (at < bytes.size()) {
            physical.push_back(bytes[at]);
            at = at + 1;
            if (physical.back() == '\n')
                break;
        }
        // Its length before the LF, one CR directly before that LF left out.
        std::size_t length = physical.size();
        if (physical.back() == '\n') {
            length = length - 1;
            if (length >= 1 && physical[length - 1] == '\r')
                length = length - 1;
        }
        std::size_t from = 0;
        while (from < physical.size()) {
            std::string chunk = physical.substr(from, 3999);
            from = from + chunk.size();
            std::string text;
            for (std::size_t i = 0; i < chunk.size() && chunk[i] != '\0'; ++i)
                text.push_back(chunk[i]);
            std::size_t n = text.size();
            if (n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n') {
                text.pop_back();
                text.back() = '\n';
            }
            lines.push_back({ text, number, length > 3999 });
        }
    }
    return lines;
}

// One line's tokens, taken one after the other from its start.
struct LineTokens {
    const std::string* line;
    std::int32_t position;
};

static int take(LineTokens* tokens, std::uint32_t limit, std::string* token, ReferenceNotes* notes = NULL)
{
    return reference_token(tokens->line->c_str(), limit, &tokens->position, token, notes);
}

// The keyword of a line: its first token, taken with a limit of 30.
static std::string keyword_of(LineTokens* tokens)
{
    std::string keyword;
    take(tokens, 30, &keyword);
    return keyword;
}

// What a run has to say on standard error, and the physical line that had
// the last warning in the pass: a line gets one a pass.
struct Warnings {
    const char* tool; // "tolvane"
    const char* path; // the configuration's, as given
    std::string text;
    int warned;
};

// Warns on `line` of `text`, unless `text` is empty or the line had its
// warning in this pass.
static void warn(Warnings* warnings, int line, const std::string& text)
{
    if (text.empty() || warnings->warned == line)
        return;
    warnings->warned = line;
    warnings->text += std::string(warnings->tool) + ":" + reference_shown(warnings->path) + ":"
        + std::to_string(line) + ": warning: " + reference_shown(text) + "\n";
}

// A warning on `line` beside the line's one: it does not count as that.
static void warn_beside(Warnings* warnings, int line, const std::string& text)
{
    warnings->text += std::string(warnings->tool) + ":" + reference_shown(warnings->path) + ":"
        + std::to_string(line) + ": warning: " + reference_shown(text) + "\n";
}

bool reference_area_line(const std::string& line)
{
    LineTokens tokens = { &line, 0 };
    std::string value;
    return same_text(keyword_of(&tokens), "AREA") && take(&tokens, 100, &value) == 1;
}

static const char OVERLONG[] = "line longer than 3999 bytes: the rest is read as a line of its own";
static const char NO_TAG[] = "AREA line without a tag: nothing is written for this area";
static const char CUT[] = "a field longer than 99 bytes is cut after 99";
static const char BACKSLASH[] = "a single backslash is dropped: write \\\\ for each backslash in this file";

static std::string before_area(const char* keyword)
{
    return std::string(keyword) + " line before any AREA line is ignored";
}

// The fields of a line, noted one by one: whether the limit cut one, and
// whether one lost a backslash.
struct FieldsNoted {
    bool cut;
    bool odd_escape;
};

static int take_noted(LineTokens* tokens, std::string* field, FieldsNoted* noted)
{
    ReferenceNotes notes;
    int taken = take(tokens, 100, field, &notes);
    noted->cut = noted->cut || notes.cut;
    noted->odd_escape = noted->odd_escape || notes.odd_escape;
    return taken;
}

// The warning on line 1 when the file begins with the UTF-8 byte-order mark
// and line 1 read without it opens with one of `keywords` (NULL-ended).
static void warn_byte_order_mark(Warnings* warnings, const std::string& bytes, const std::vector<PrefsLine>& lines,
                                 const char* const* keywords)
{
    if (bytes.size() < 3 || bytes.substr(0, 3) != "\xEF\xBB\xBF")
        return;
    std::string text = lines[0].text.substr(3);
    LineTokens tokens = { &text, 0 };
    std::string keyword = keyword_of(&tokens);
    for (std::size_t i = 0; keywords[i] != NULL; ++i) {
        if (same_text(keyword, keywords[i])) {
            warn(warnings, 1, "the file begins with a UTF-8 byte-order mark, so the keyword of line 1 is not read");
            return;
        }
    }
}

// The pending area of a pass: its tag, group letter and line, which is
// empty while no area is pending.
struct Area {
    std::string tag;
    char group;
    std::string line;
    bool pass_through; // Tolvane: neither a type nor a path
    int number;        // the physical line of its AREA line
};

// Appends a blank and `field` to the area's line, only when both fit whole
// within `longest` bytes. Returns whether it fitted.
static bool append_whole(Area* area, const std::string& field, std::size_t longest)
{
    if (area->line.size() + 1 + field.size() > longest)
        return false;
    area->line = area->line + " " + field;
    return true;
}

static void set_group(LineTokens* tokens, Area* area)
{
    std::string value;
    if (take(tokens, 100, &value) == 1)
        area->group = value.empty() ? '\0' : value[0];
}

// The areas handed to the filters: those that passed the tag filters, and
// of them those the group filter let through, which are written.
struct Tally {
    int past_tags;
    int selected;
    std::vector<ReferenceArea> written;
};

static void emit(const Area& area, bool tag_passes, const char* groups, std::string* output, Tally* tally)
{
    if (!tag_passes)
        return;
    tally->past_tags = tally->past_tags + 1;
    if (groups != NULL && !in_groups(area.group, groups))
        return;
    tally->selected = tally->selected + 1;
    tally->written.push_back({ area.tag, area.number, area.pass_through });
    *output += area.line + "\n";
}

static void tolvane_emit(const Area& area, const char* groups, std::string* output, Tally* tally)
{
    emit(area, !template_tag(area.tag), groups, output, tally);
}

// Quillet's filters, then its line; a line that would read as a
// configuration's AREA line is written as the tag alone when that does not,
// else left out; each with a warning. A reader's form (`form`) is handed
// every area the filters let through, and says itself what it leaves out.
static void quillet_emit(const Area& area, const char* groups, bool form, std::string* output, Tally* tally,
                         Warnings* warnings)
{
    if (template_tag(area.tag) || same_text(area.tag, "BAD"))
        return;
    tally->past_tags = tally->past_tags + 1;
    if (groups != NULL && !in_groups(area.group, groups))
        return;
    tally->selected = tally->selected + 1;
    if (form || !reference_area_line(area.line)) {
        tally->written.push_back({ area.tag, area.number, area.pass_through });
        *output += area.line + "\n";
    } else if (area.line != area.tag && !reference_area_line(area.tag)) {
        tally->written.push_back({ area.tag, area.number, area.pass_through });
        *output += area.tag + "\n";
        warn_beside(warnings, area.number,
                    "area " + area.tag
                        + " written as its tag alone, without its descriptions: the line would read as a "
                          "configuration's AREA line");
    } else {
        warn_beside(warnings, area.number, "area " + area.tag + " left out: its tag reads as a configuration's AREA line");
    }
}

// The warnings on the whole file, once it is read.
static void warn_whole_file(Warnings* warnings, bool seen_area, const char* groups, const Tally& tally)
{
    if (!seen_area)
        warnings->text += std::string(warnings->tool) + ":" + reference_shown(warnings->path)
            + ": warning: no AREA line in this file\n";
    if (groups != NULL && tally.past_tags > 0 && tally.selected == 0)
        warnings->text += std::string(warnings->tool) + ": warning: GROUP " + reference_shown(groups) + " selects none of the "
            + std::to_string(tally.past_tags) + " areas\n";
}

// The keywords both tools read, whose slips both name.
static const char* const SLIP_WORDS[] = { "AREA", "EXPORT", "GROUP", "DESCRIPTION", "SYSOP", NULL };

// The warning for a line whose keyword is a slip of one of SLIP_WORDS: of the
// word's length, not the word itself, and, without case, one byte other or
// two neighbouring bytes swapped. "" for any other keyword.
static std::string slip_warning(const std::string& keyword)
{
    for (std::size_t w = 0; SLIP_WORDS[w] != NULL; ++w) {
        if (same_text(keyword, SLIP_WORDS[w]))
            return "";
    }
    for (std::size_t w = 0; SLIP_WORDS[w] != NULL; ++w) {
        const std::string word = SLIP_WORDS[w];
        if (keyword.size() != word.size())
            continue;
        std::vector<std::size_t> other;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (upper(keyword[i]) != word[i])
                other.push_back(i);
        }
        bool slip = other.size() == 1;
        if (other.size() == 2 && other[1] == other[0] + 1)
            slip = upper(keyword[other[0]]) == word[other[1]] && upper(keyword[other[1]]) == word[other[0]];
        if (slip)
            return keyword + " is not a keyword these tools read: did you mean " + word + "?";
    }
    return "";
}

static const char* const TOLVANE_WORDS[] = { "SYSOP", "AREA", "EXPORT", "GROUP", NULL };

// Tolvane's first pass: the sysop's name.
static std::string tolvane_sysop(const std::string& bytes, const std::vector<PrefsLine>& lines, Warnings* warnings)
{
    std::string sysop = "Sysop";
    warnings->warned = 0;
    if (!lines.empty())
        warn_byte_order_mark(warnings, bytes, lines, TOLVANE_WORDS);
    for (const PrefsLine& line : lines) {
        LineTokens tokens = { &line.text, 0 };
        const std::string keyword = keyword_of(&tokens);
        if (!same_text(keyword, "SYSOP")) {
            // The first pass names every slip, whatever its keyword.
            warn(warnings, line.number, slip_warning(keyword));
            continue;
        }
        FieldsNoted noted = { false, false };
        take_noted(&tokens, &sysop, &noted);
        std::string further;
        bool more = take(&tokens, 100, &further) == 1;
        std::string why;
        if (line.overlong)
            why = OVERLONG;
        else if (noted.cut)
            why = CUT;
        else if (noted.odd_escape)
            why = BACKSLASH;
        else if (more)
            why = "SYSOP line has more than one field: only the first is read (quote a name that has blanks)";
        warn(warnings, line.number, why);
    }
    return sysop;
}

// Tolvane's output after its first pass, its time text left out: it goes at
// run->stamp_at.
static std::string tolvane_output(const std::vector<PrefsLine>& lines, const std::string& sysop, const char* groups,
                                  ReferenceRun* run, Warnings* warnings)
{
    std::string output = "; Generated by Tolvane " TOOLS_VERSION "\n";
    output += "; ";
    run->stamp_at = output.size();
    output += "\n";
    run->origin_at = output.size();
    output += "Default origin ! " + sysop + "\n";
    run->areas_at = output.size();

    warnings->warned = 0;
    Area area = { "", '\0', "", false, 0 };
    Tally tally = { 0, 0, {} };
    bool seen_area = false;
    for (const PrefsLine& line : lines) {
        LineTokens tokens = { &line.text, 0 };
        std::string keyword = keyword_of(&tokens);
        if (same_text(keyword, "AREA")) {
            if (!area.line.empty())
                tolvane_emit(area, groups, &output, &tally);
            seen_area = true;
            FieldsNoted noted = { false, false };
            std::string uplink;
            std::string type;
            std::string path;
            take_noted(&tokens, &area.tag, &noted);
            take_noted(&tokens, &uplink, &noted);
            take_noted(&tokens, &type, &noted);
            take_noted(&tokens, &path, &noted);
            std::string why;
            if (line.overlong)
                why = OVERLONG;
            else if (area.tag.empty())
                why = NO_TAG;
            else if (noted.cut)
                why = CUT;
            else if (noted.odd_escape)
                why = BACKSLASH;
            else if (!type.empty() && path.empty())
                why = "AREA line without a message-base path";
            warn(warnings, line.number, why);

            area.group = '\0';
            area.line = "";
            area.pass_through = type.empty() && path.empty();
            area.number = line.number;
            if (area.tag.empty())
                continue;
            if (same_text(type, "MSG"))
                area.line = path;
            else if (same_text(type, "JAM"))
                area.line = "!" + path;
            else
                area.line = type + ":" + path;
            area.line = area.line + " " + area.tag;
            // "./" before a line that would read as an AREA line.
            if (reference_area_line(area.line))
                area.line = "./" + area.line;
        } else if (same_text(keyword, "EXPORT")) {
            FieldsNoted noted = { false, false };
            bool comment = false;
            bool left_out = false;
            std::string entry;
            // The entries are read only into a pending area's line.
            while (!area.line.empty() && take_noted(&tokens, &entry, &noted) == 1) {
                if (!entry.empty() && entry[0] == ';')
                    comment = true;
                if (!entry.empty() && (entry[0] == '!' || entry[0] == '%'))
                    entry = entry.substr(1);
                if (!append_whole(&area, entry, 3999))
                    left_out = true;
            }
            std::string why;
            if (line.overlong)
                why = OVERLONG;
            else if (!seen_area)
                why = before_area("EXPORT");
            else if (noted.cut)
                why = CUT;
            else if (noted.odd_escape)
                why = BACKSLASH;
            else if (comment)
                why = "';' does not start a comment here: what follows it is read as export entries";
            else if (left_out && run->form.empty()) // a reader's form has its own bound, and says so
                why = "export entries left out: the area's line would pass 3999 bytes";
            warn(warnings, line.number, why);
        } else if (same_text(keyword, "GROUP")) {
            std::string why;
            if (line.overlong)
                why = OVERLONG;
            else if (!seen_area)
                why = before_area("GROUP");
            warn(warnings, line.number, why);
            set_group(&tokens, &area);
        }
    }
    if (!area.line.empty())
        tolvane_emit(area, groups, &output, &tally);
    warn_whole_file(warnings, seen_area, groups, tally);
    run->areas = tally.written;
    return output;
}

static std::string quillet_output(const std::string& bytes, const std::vector<PrefsLine>& lines, const char* groups,
                                  bool nodesc, bool form, ReferenceRun* run, Warnings* warnings)
{
    const char* const words[] = { "AREA", "GROUP", nodesc ? NULL : "DESCRIPTION", NULL };
    warnings->warned = 0;
    if (!lines.empty())
        warn_byte_order_mark(warnings, bytes, lines, words);
    std::string output;
    Area area = { "", '\0', "", false, 0 };
    Tally tally = { 0, 0, {} };
    bool seen_area = false;
    for (const PrefsLine& line : lines) {
        LineTokens tokens = { &line.text, 0 };
        std::string keyword = keyword_of(&tokens);
        if (same_text(keyword, "AREA")) {
            if (!area.line.empty())
                quillet_emit(area, groups, form, &output, &tally, warnings);
            seen_area = true;
            FieldsNoted noted = { false, false };
            take_noted(&tokens, &area.tag, &noted);
            std::string why;
            if (line.overlong)
                why = OVERLONG;
            else if (area.tag.empty())
                why = NO_TAG;
            else if (noted.cut)
                why = CUT;
            else if (noted.odd_escape)
                why = BACKSLASH;
            warn(warnings, line.number, why);
            area.group = '\0';
            area.line = area.tag;
            area.number = line.number;
        } else if (same_text(keyword, "GROUP")) {
            std::string why;
            if (line.overlong)
                why = OVERLONG;
            else if (!seen_area)
                why = before_area("GROUP");
            warn(warnings, line.number, why);
            set_group(&tokens, &area);
        } else if (same_text(keyword, "DESCRIPTION") && !nodesc) {
            // The description is read only for a pending area's line.
            FieldsNoted noted = { false, false };
            bool more = false;
            bool left_out = false;
            if (!area.line.empty()) {
                std::string description;
                take_noted(&tokens, &description, &noted);
                std::string further;
                more = take(&tokens, 100, &further) == 1;
                if (!description.empty())
                    left_out = !append_whole(&area, description, 999);
            }
            std::string why;
            if (line.overlong)
                why = OVERLONG;
            else if (!seen_area)
                why = before_area("DESCRIPTION");
            else if (noted.cut)
                why = CUT;
            else if (noted.odd_escape)
                why = BACKSLASH;
            else if (more)
                why = "DESCRIPTION line has more than one field: only the first is read (quote a description that "
                      "has blanks)";
            else if (left_out)
                why = "description left out: the area's line would pass 999 bytes";
            warn(warnings, line.number, why);
        } else {
            warn(warnings, line.number, slip_warning(keyword));
        }
    }
    if (!area.line.empty())
        quillet_emit(area, groups, form, &output, &tally, warnings);
    warn_whole_file(warnings, seen_area, groups, tally);
    run->areas = tally.written;
    return output;
}

static ReferenceRun ends(int status, const std::string& message, const std::string& warnings)
{
    ReferenceRun run;
    run.status = status;
    run.standard_output = message;
    run.standard_error = warnings;
    run.output_opened = false;
    run.stamp_at = std::string::npos;
    run.origin_at = 0;
    run.areas_at = 0;
    return run;
}

// The whole file at `path` in `*bytes`: 1; 0 when it cannot be opened, -1
// when it opens but cannot be read (a folder). `*error` is then the
// system's reason.
static int read_prefs(const char* path, std::string* bytes, int* error)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == NULL) {
        *error = errno;
        return 0;
    }
    int c;
    while ((c = std::fgetc(file)) != EOF)
        bytes->push_back(static_cast<char>(c));
    bool failed = std::ferror(file) != 0;
    *error = errno;
    std::fclose(file);
    return failed ? -1 : 1;
}

static bool same_regular_file(const char* a, const char* b)
{
    struct stat info_a;
    struct stat info_b;
    if (stat(a, &info_a) != 0 || stat(b, &info_b) != 0)
        return false;
    return S_ISREG(info_a.st_mode) && S_ISREG(info_b.st_mode) && info_a.st_dev == info_b.st_dev
        && info_a.st_ino == info_b.st_ino;
}

// An existing regular file whose first MiB, read as configuration lines,
// holds a line of the keyword AREA and a further token is a configuration,
// whatever its first line says.
static bool holds_area_lines(const char* path)
{
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == NULL)
        return false;
    std::string bytes;
    int c;
    while (bytes.size() < 1048576 && (c = std::fgetc(file)) != EOF)
        bytes.push_back(static_cast<char>(c));
    std::fclose(file);
    for (const PrefsLine& line : prefs_lines(bytes)) {
        if (reference_area_line(line.text))
            return true;
    }
    return false;
}

// 0 when the run can create or empty the file at `path`, else the system's
// reason why not: an empty path names no file, and a folder is no file to
// write. (The fuzz targets' folder is writable.)
static int write_error(const char* path)
{
    if (path[0] == '\0')
        return ENOENT;
    struct stat info;
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode))
        return EISDIR;
    return 0;
}

ReferenceRun reference_run(ReferenceTool tool, int argc, const char* const* argv)
{
    const bool tolvane = tool == REFERENCE_TOLVANE;
    const std::string name = tolvane ? "tolvane" : "quillet";
    const std::string listing = tolvane ? "\nAvailable arguments:\n\nGROUP <string>\n\n"
                                        : "\nAvailable arguments:\n\nGROUP <string>\nNODESC\n\n";
    // After a mistake in the arguments, where to look for help; after a
    // failure on a file, the system's reason.
    const std::string hint = "Try '" + name + " --help' for more information.\n";
    ReferenceArgs args;
    std::string message = reference_parse(tool, argc, argv, &args);
    if (args.help != 0) {
        std::string word = argv[args.help];
        if (word == "?")
            return ends(0, listing, "");
        if (word == "--version")
            return ends(0, std::string(tolvane ? "Tolvane" : "Quillet") + " " TOOLS_VERSION "\n", "");
        if (tolvane)
            return ends(0,
                        "Usage: tolvane <velmar.prefs> <areas.bbs> [GROUP <letters>]\n"
                        "       tolvane <velmar.prefs> <areas.bbs> [GROUP <letters>] --for <name>\n"
                        "\n"
                        "  GROUP <letters>  write only the areas whose group letter is one of these\n"
                        "  --for <name>     write the form of areas.bbs that one reader reads right,\n"
                        "                   in place of the default form (also --for=<name>):\n"
                        "    golded     GoldED+, the mail editor\n"
                        "    msged      msged, the mail editor\n"
                        "    gossiped   gossiped, the mail editor\n"
                        "    fidogate   FIDOGATE, the gateway to news and mail\n"
                        "    enigma     ENiGMA's import of areas (oputil)\n"
                        "    squish     Squish, the tosser\n"
                        "    scfg       Synchronet's SCFG, its import of areas into sub-boards\n"
                            + listing,
                        "");
        return ends(0,
                    "Usage: quillet <velmar.prefs> <forwards> [GROUP <letters>] [NODESC]\n"
                    "       quillet <velmar.prefs> <forwards> [GROUP <letters>] [NODESC] --for <name>\n"
                    "\n"
                    "  GROUP <letters>  write only the areas whose group letter is one of these\n"
                    "  NODESC           leave the descriptions out: every line is the tag alone\n"
                    "  --for <name>     write the form of the list that one reader reads right,\n"
                    "                   in place of the default form (also --for=<name>):\n"
                    "    husky      Husky's areafix: forward requests and %AVAIL\n"
                    "    sbbsecho   SBBSecho, Synchronet's echo manager: %LIST and forward requests\n"
                    "    scfg       Synchronet's SCFG, importing the list as BACKBONE.NA\n"
                    "    fidogate   FIDOGATE's areafix, the list an uplinks file names\n"
                    "    enigma     ENiGMA's import of areas (oputil, .na lists)\n"
                        + listing,
                    "");
    }

    if (!message.empty()) {
        // A third path that begins as an option of other tools does: what
        // became of it, before the hint.
        if (args.third != 0 && (argv[args.third][0] == '-' || argv[args.third][0] == '/'))
            return ends(10, message,
                        name + ": " + reference_shown(argv[args.third]) + " was taken for a third path: "
                            + (tolvane ? "GROUP and --for" : "GROUP, NODESC and --for")
                            + " are written as shown in --help\n" + hint);
        return ends(10, message, hint);
    }
    if (args.prefs == 0)
        return ends(10, "No velmar.prefs file specified\n", hint);
    if (args.output == 0)
        return ends(10, tolvane ? "No areas.bbs file specified\n" : "No output forwards file specified\n", hint);
    const char* prefs = argv[args.prefs];
    const char* output = argv[args.output];
    const char* groups = args.groups != 0 ? argv[args.groups] : NULL;

    std::string bytes;
    int error = 0;
    int read = read_prefs(prefs, &bytes, &error);
    if (read == 0)
        return ends(10, std::string("Failed to open ") + prefs + " for reading\n",
                    name + ": " + reference_shown(prefs) + ": " + std::strerror(error) + "\n");
    // What fails at the first read fails before the output is touched. A
    // regular file always rewinds, and the fuzz targets give no other.
    if (read < 0)
        return ends(10, std::string("Failed to read ") + prefs + "\n",
                    name + ": " + reference_shown(prefs) + ": " + std::strerror(error) + "\n");
    if (same_regular_file(prefs, output))
        return ends(10, std::string("Failed to open ") + output + " for writing: it is the velmar.prefs file\n", "");
    if (holds_area_lines(output))
        return ends(10,
                    std::string("Failed to open ") + output
                        + " for writing: it holds AREA lines, as a velmar.prefs file does\n",
                    "");

    // Tolvane reads its first pass before it opens the output.
    const std::vector<PrefsLine> lines = prefs_lines(bytes);
    Warnings warnings = { name.c_str(), prefs, "", 0 };
    std::string sysop;
    if (tolvane)
        sysop = tolvane_sysop(bytes, lines, &warnings);
    error = write_error(output);
    if (error != 0)
        return ends(10, std::string("Failed to open ") + output + " for writing\n",
                    warnings.text + name + ": " + reference_shown(output) + ": " + std::strerror(error) + "\n");

    ReferenceRun run = ends(0, "", "");
    run.output_opened = true;
    run.form = args.form;
    if (tolvane)
        run.output = tolvane_output(lines, sysop, groups, &run, &warnings);
    else
        run.output = quillet_output(bytes, lines, groups, args.nodesc, !args.form.empty(), &run, &warnings);
    run.standard_error = warnings.text;
    return run;
}
