#include "command_line.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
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

int typed_alone(const char* command_line, const char* word)
{
    const char* at = command_line;
    if (*at == '"') {
        at = std::strchr(at + 1, '"');
        if (at == NULL)
            return 0;
        ++at;
    } else {
        while (*at != '\0' && *at != ' ' && *at != '\t')
            ++at;
    }
    at = skip_blanks(at);
    std::size_t length = std::strlen(word);
    if (std::strncmp(at, word, length) != 0)
        return 0;
    return *skip_blanks(at + length) == '\0';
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
