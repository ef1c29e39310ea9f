// Fuzzes parse_args (as parse_args_noting) with random argument vectors
// against the two tools' templates, and compares every value, message and
// the argument noted after "Too many arguments" with the grammar worked out
// here on its own.
//
// Input: byte 0 picks the template (its low bit: 0 Tolvane's, 1 Quillet's);
// the rest is the arguments after argv[0], separated by NUL bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "fuzz_support.h"

constexpr std::size_t MAX_ARGS = 12;

static char fold(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

static bool same_word(const char* a, const char* b)
{
    for (; fold(*a) == fold(*b); ++a, ++b) {
        if (*a == '\0')
            return true;
    }
    return false;
}

// The grammar: a keyword (whole argument, case folded) sets its entry, a
// string keyword taking the next argument whatever it is; anything else
// fills the next positional entry still empty. Returns the message a
// failure prints, or "" when every argument was accepted.
static std::string expected_parse(ArgEntry* args, int argc, const char* const* argv, int* extra)
{
    *extra = 0;
    for (int i = 1; i < argc; ++i) {
        ArgEntry* keyword = NULL;
        ArgEntry* free_positional = NULL;
        for (ArgEntry* entry = args; entry->kind != ARG_END; ++entry) {
            if (entry->name != NULL && keyword == NULL && same_word(entry->name, argv[i]))
                keyword = entry;
            if (entry->name == NULL && entry->value == 0 && free_positional == NULL)
                free_positional = entry;
        }
        if (keyword != NULL && keyword->kind == ARG_SWITCH) {
            keyword->value = 1;
        } else if (keyword != NULL) {
            if (i + 1 == argc)
                return std::string("No argument for ") + keyword->name + "\n";
            keyword->value = reinterpret_cast<std::uintptr_t>(argv[++i]);
        } else if (free_positional != NULL) {
            free_positional->value = reinterpret_cast<std::uintptr_t>(argv[i]);
        } else {
            *extra = i;
            return "Too many arguments\n";
        }
    }
    return "";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    capture_stdout_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const ArgEntry* shape = (data[0] & 1u) ? QUILLET_TEMPLATE : TOLVANE_TEMPLATE;
    std::size_t entries = 0;
    while (shape[entries].kind != ARG_END)
        ++entries;

    // The arguments' text stays put for the whole call: values point into it.
    const std::size_t text_size = size - 1;
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');
    std::vector<const char*> argv;
    argv.push_back("tool");
    for (std::size_t at = 0; at < text_size && argv.size() <= MAX_ARGS;) {
        argv.push_back(text.data() + at);
        at += std::strlen(text.data() + at) + 1;
    }
    const int argc = static_cast<int>(argv.size());

    std::vector<ArgEntry> args(shape, shape + entries + 1);
    std::vector<ArgEntry> expected(shape, shape + entries + 1);
    int expected_extra;
    std::string expected_message = expected_parse(expected.data(), argc, argv.data(), &expected_extra);

    capture_stdout_begin();
    int extra = -1;
    int result = parse_args_noting(args.data(), argc, argv.data(), &extra);
    std::string message = capture_stdout_end();

    FUZZ_CHECK(result == (expected_message.empty() ? 1 : 0));
    FUZZ_CHECK(message == expected_message);
    FUZZ_CHECK(extra == expected_extra);
    // Values are the arguments themselves, not copies, and those stored
    // before a failure stay.
    for (std::size_t i = 0; i < entries; ++i) {
        FUZZ_CHECK(args[i].kind == shape[i].kind && args[i].name == shape[i].name);
        FUZZ_CHECK(args[i].value == expected[i].value);
    }
    FUZZ_CHECK(args[entries].kind == ARG_END);
    return 0;
}
