#include "reference_run.h"

#include <cstdint>
#include <cstdio>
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

std::string reference_parse(ReferenceTool tool, int argc, const char* const* argv, ReferenceArgs* args)
{
    args->prefs = 0;
    args->output = 0;
    args->groups = 0;
    args->nodesc = false;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (same_text(word, "GROUP")) {
            if (i + 1 == argc)
                return "No argument for GROUP\n";
            args->groups = i + 1;
            i = i + 1;
        } else if (tool == REFERENCE_QUILLET && same_text(word, "NODESC")) {
            args->nodesc = true;
        } else if (args->prefs == 0) {
            args->prefs = i;
        } else if (args->output == 0) {
            args->output = i;
        } else {
            return "Too many arguments\n";
        }
    }
    return "";
}

static bool is_word(const char* text, const char* word)
{
    return std::string(text) == word;
}

int reference_help_word(int argc, const char* const* argv)
{
    if (argc != 2)
        return 0;
    const char* word = argv[1];
    return is_word(word, "?") || is_word(word, "--help") || is_word(word, "-h") || is_word(word, "/?")
        || is_word(word, "--version");
}

// The configuration's lines as the tools read them: each ends after its LF
// or after 3999 bytes, whichever comes first; its text ends at its first
// NUL; a text that ends in CR LF ends in LF alone.
static std::vector<std::string> prefs_lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::string chunk;
        while (at < bytes.size() && chunk.size() < 3999) {
            chunk.push_back(bytes[at]);
            at = at + 1;
            if (chunk.back() == '\n')
                break;
        }
        std::string text;
        for (std::size_t i = 0; i < chunk.size() && chunk[i] != '\0'; ++i)
            text.push_back(chunk[i]);
        std::size_t n = text.size();
        if (n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n') {
            text.pop_back();
            text.back() = '\n';
        }
        lines.push_back(text);
    }
    return lines;
}

// One line's tokens, taken one after the other from its start.
struct LineTokens {
    const std::string* line;
    std::int32_t position;
};

static int take(LineTokens* tokens, std::uint32_t limit, std::string* token)
{
    return reference_token(tokens->line->c_str(), limit, &tokens->position, token);
}

// The keyword of a line: its first token, taken with a limit of 30.
static std::string keyword_of(LineTokens* tokens)
{
    std::string keyword;
    take(tokens, 30, &keyword);
    return keyword;
}

// The pending area of a pass: its tag, group letter and line, which is
// empty while no area is pending.
struct Area {
    std::string tag;
    char group;
    std::string line;
};

// Appends a blank and `field` to the area's line, only when both fit whole
// within `longest` bytes.
static void append_whole(Area* area, const std::string& field, std::size_t longest)
{
    if (area->line.size() + 1 + field.size() <= longest)
        area->line = area->line + " " + field;
}

static void set_group(LineTokens* tokens, Area* area)
{
    std::string value;
    if (take(tokens, 100, &value) == 1)
        area->group = value.empty() ? '\0' : value[0];
}

static bool group_passes(const Area& area, const char* groups)
{
    return groups == NULL || in_groups(area.group, groups);
}

static void tolvane_emit(const Area& area, const char* groups, std::string* output)
{
    if (template_tag(area.tag))
        return;
    if (!group_passes(area, groups))
        return;
    *output += area.line + "\n";
}

static void quillet_emit(const Area& area, const char* groups, std::string* output)
{
    if (template_tag(area.tag))
        return;
    if (same_text(area.tag, "BAD"))
        return;
    if (!group_passes(area, groups))
        return;
    *output += area.line + "\n";
}

// Tolvane's output, its time text left out: it goes at *stamp_at.
static std::string tolvane_output(const std::vector<std::string>& lines, const char* groups, std::size_t* stamp_at)
{
    std::string sysop = "Sysop";
    for (const std::string& line : lines) {
        LineTokens tokens = { &line, 0 };
        if (same_text(keyword_of(&tokens), "SYSOP"))
            take(&tokens, 100, &sysop);
    }
    std::string output = "; Generated by Tolvane " TOOLS_VERSION "\n";
    output += "; ";
    *stamp_at = output.size();
    output += "\n";
    output += "Default origin ! " + sysop + "\n";

    Area area = { "", '\0', "" };
    for (const std::string& line : lines) {
        LineTokens tokens = { &line, 0 };
        std::string keyword = keyword_of(&tokens);
        if (same_text(keyword, "AREA")) {
            if (!area.line.empty())
                tolvane_emit(area, groups, &output);
            std::string uplink;
            std::string type;
            std::string path;
            take(&tokens, 100, &area.tag);
            take(&tokens, 100, &uplink);
            take(&tokens, 100, &type);
            take(&tokens, 100, &path);
            area.group = '\0';
            area.line = "";
            if (area.tag.empty())
                continue;
            if (same_text(type, "MSG"))
                area.line = path;
            else if (same_text(type, "JAM"))
                area.line = "!" + path;
            else
                area.line = type + ":" + path;
            area.line = area.line + " " + area.tag;
        } else if (same_text(keyword, "EXPORT")) {
            if (area.line.empty())
                continue;
            std::string entry;
            while (take(&tokens, 100, &entry) == 1) {
                if (!entry.empty() && (entry[0] == '!' || entry[0] == '%'))
                    entry = entry.substr(1);
                append_whole(&area, entry, 3999);
            }
        } else if (same_text(keyword, "GROUP")) {
            set_group(&tokens, &area);
        }
    }
    if (!area.line.empty())
        tolvane_emit(area, groups, &output);
    return output;
}

static std::string quillet_output(const std::vector<std::string>& lines, const char* groups, bool nodesc)
{
    std::string output;
    Area area = { "", '\0', "" };
    for (const std::string& line : lines) {
        LineTokens tokens = { &line, 0 };
        std::string keyword = keyword_of(&tokens);
        if (same_text(keyword, "AREA")) {
            if (!area.line.empty())
                quillet_emit(area, groups, &output);
            take(&tokens, 100, &area.tag);
            area.group = '\0';
            area.line = area.tag;
        } else if (same_text(keyword, "GROUP")) {
            set_group(&tokens, &area);
        } else if (same_text(keyword, "DESCRIPTION")) {
            std::string description;
            take(&tokens, 100, &description);
            if (!area.line.empty() && !description.empty() && !nodesc)
                append_whole(&area, description, 999);
        }
    }
    if (!area.line.empty())
        quillet_emit(area, groups, &output);
    return output;
}

static ReferenceRun ends(int status, const std::string& message)
{
    return { status, message, "", false, "", std::string::npos };
}

// The whole file at `path` in `*bytes`: 1; 0 when it cannot be opened, -1
// when it opens but cannot be read (a folder).
static int read_prefs(const char* path, std::string* bytes)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == NULL)
        return 0;
    int c;
    while ((c = std::fgetc(file)) != EOF)
        bytes->push_back(static_cast<char>(c));
    bool failed = std::ferror(file) != 0;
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

// Whether the run can create or empty the file at `path`: not when it names
// no file at all, nor a folder. (The fuzz targets' folder is writable.)
static bool can_write(const char* path)
{
    if (path[0] == '\0')
        return false;
    struct stat info;
    return !(stat(path, &info) == 0 && S_ISDIR(info.st_mode));
}

ReferenceRun reference_run(ReferenceTool tool, int argc, const char* const* argv)
{
    const bool tolvane = tool == REFERENCE_TOLVANE;
    const std::string listing = tolvane ? "\nAvailable arguments:\n\nGROUP <string>\n\n"
                                        : "\nAvailable arguments:\n\nGROUP <string>\nNODESC\n\n";
    if (reference_help_word(argc, argv)) {
        std::string word = argv[1];
        if (word == "?")
            return ends(0, listing);
        if (word == "--version")
            return ends(0, std::string(tolvane ? "Tolvane" : "Quillet") + " " TOOLS_VERSION "\n");
        if (tolvane)
            return ends(0, "Usage: tolvane <velmar.prefs> <areas.bbs> [GROUP <letters>]\n" + listing);
        return ends(0, "Usage: quillet <velmar.prefs> <forwards> [GROUP <letters>] [NODESC]\n" + listing);
    }

    ReferenceArgs args;
    std::string message = reference_parse(tool, argc, argv, &args);
    if (!message.empty())
        return ends(10, message);
    if (args.prefs == 0)
        return ends(10, "No velmar.prefs file specified\n");
    if (args.output == 0)
        return ends(10, tolvane ? "No areas.bbs file specified\n" : "No output forwards file specified\n");
    const char* prefs = argv[args.prefs];
    const char* output = argv[args.output];
    const char* groups = args.groups != 0 ? argv[args.groups] : NULL;

    std::string bytes;
    int read = read_prefs(prefs, &bytes);
    if (read == 0)
        return ends(10, std::string("Failed to open ") + prefs + " for reading\n");
    // What fails at the first read fails before the output is touched. A
    // regular file always rewinds, and the fuzz targets give no other.
    if (read < 0)
        return ends(10, std::string("Failed to read ") + prefs + "\n");
    if (same_regular_file(prefs, output))
        return ends(10, std::string("Failed to open ") + output + " for writing: it is the velmar.prefs file\n");
    if (!can_write(output))
        return ends(10, std::string("Failed to open ") + output + " for writing\n");

    std::vector<std::string> lines = prefs_lines(bytes);
    ReferenceRun run = { 0, "", "", true, "", std::string::npos };
    if (tolvane)
        run.output = tolvane_output(lines, groups, &run.stamp_at);
    else
        run.output = quillet_output(lines, groups, args.nodesc);
    return run;
}
