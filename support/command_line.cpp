// The command line: the template parse, the help listing, and the line as
// it was typed (on Windows the process's own), read back word by word.
#include "command_line.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <stdlib.h>
#include <windows.h>
#endif

#include "text.h"

static ArgEntry* find_keyword(ArgEntry* args, const char* arg)
{
    for (ArgEntry* entry = args; entry->kind != ARG_END; ++entry) {
        if (entry->name != NULL && text_equal_nocase(entry->name, arg))
            return entry;
    }
    return NULL;
}

static ArgEntry* find_free_positional(ArgEntry* args)
{
    for (ArgEntry* entry = args; entry->kind != ARG_END; ++entry) {
        if (entry->name == NULL && entry->value == 0)
            return entry;
    }
    return NULL;
}

int parse_args(ArgEntry* args, int argc, const char* const* argv)
{
    int extra;
    return parse_args_noting(args, argc, argv, &extra);
}

int parse_args_noting(ArgEntry* args, int argc, const char* const* argv, int* extra)
{
    *extra = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        ArgEntry* entry = find_keyword(args, arg);
        if (entry != NULL) {
            if (entry->kind == ARG_STRING) {
                if (i + 1 >= argc) {
                    std::printf("No argument for %s\n", entry->name);
                    return 0;
                }
                ++i;
                entry->value = reinterpret_cast<std::uintptr_t>(argv[i]);
            } else if (entry->kind == ARG_SWITCH) {
                entry->value = 1;
            }
            continue;
        }
        entry = find_free_positional(args);
        if (entry == NULL) {
            std::printf("Too many arguments\n");
            *extra = i;
            return 0;
        }
        entry->value = reinterpret_cast<std::uintptr_t>(arg);
    }
    return 1;
}

void print_arg_help(const ArgEntry* args)
{
    std::printf("\nAvailable arguments:\n\n");
    for (const ArgEntry* entry = args; entry->kind != ARG_END; ++entry) {
        if (entry->name == NULL)
            continue;
        if (entry->kind == ARG_STRING)
            std::printf("%s <string>\n", entry->name);
        else if (entry->kind == ARG_SWITCH)
            std::printf("%s\n", entry->name);
    }
    std::printf("\n");
}

static const char* skip_blanks(const char* at)
{
    while (*at == ' ' || *at == '\t')
        ++at;
    return at;
}

// Past the program's name, as the Windows runtime takes it: up to the
// closing quote when it starts with one, else up to a blank or tab. NULL
// when a quote opens the name and none closes it.
static const char* past_program_name(const char* command_line)
{
    const char* at = command_line;
    if (*at == '"') {
        at = std::strchr(at + 1, '"');
        return at == NULL ? NULL : at + 1;
    }
    while (*at != '\0' && *at != ' ' && *at != '\t')
        ++at;
    return at;
}

int typed_alone(const char* command_line, const char* word)
{
    const char* at = past_program_name(command_line);
    if (at == NULL)
        return 0;
    at = skip_blanks(at);
    std::size_t length = std::strlen(word);
    if (std::strncmp(at, word, length) != 0)
        return 0;
    return *skip_blanks(at + length) == '\0';
}

// Reads the argument that starts at `*at` (past the blanks before it) as
// the runtime splits it, comparing each byte it stands for with `arg`, and
// leaves `*at` past it. 1 when the argument is `arg`, byte for byte.
static int read_typed_argument(const char** at, const char* arg)
{
    const char* s = *at;
    std::size_t matched = 0;
    bool same = true;
    bool quoted = false;
    // One byte of the argument: compared, never stored.
    auto take = [&](char c) {
        if (same && arg[matched] == c)
            ++matched;
        else
            same = false;
    };
    while (*s != '\0' && (quoted || (*s != ' ' && *s != '\t'))) {
        std::size_t backslashes = 0;
        while (*s == '\\') {
            ++backslashes;
            ++s;
        }
        if (*s == '"') {
            for (std::size_t i = 0; i < backslashes / 2; ++i)
                take('\\');
            if (backslashes % 2 == 1) {
                take('"');
            } else if (quoted && s[1] == '"') {
                take('"');
                ++s;
            } else {
                quoted = !quoted;
            }
            ++s;
        } else {
            for (std::size_t i = 0; i < backslashes; ++i)
                take('\\');
            if (*s != '\0' && (quoted || (*s != ' ' && *s != '\t'))) {
                take(*s);
                ++s;
            }
        }
    }
    *at = s;
    return same && arg[matched] == '\0';
}

int typed_argument(const char* command_line, const char* arg)
{
    const char* at = past_program_name(command_line);
    if (at == NULL)
        return 0;
    for (;;) {
        at = skip_blanks(at);
        if (*at == '\0')
            return 0;
        if (read_typed_argument(&at, arg))
            return 1;
    }
}

int process_typed_argument(const char* arg)
{
#if defined(_WIN32)
    // Only the arguments the start-up made, main's own, can come from its
    // expansion; a run called with other arguments (a test's) is as typed.
    // The start-up hands main copies of the strings, so they are compared.
    for (int i = 1; i < __argc; ++i) {
        if (std::strcmp(__argv[i], arg) == 0)
            return typed_argument(GetCommandLineA(), arg);
    }
    return 1;
#else
    (void)arg;
    return 1;
#endif
}

int process_typed_alone(const char* word)
{
#if defined(_WIN32)
    return typed_alone(GetCommandLineA(), word);
#else
    (void)word;
    return 0;
#endif
}
