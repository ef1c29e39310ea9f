// The command line: templates of arguments, and a word typed alone.
//
// A tool describes the arguments it accepts as a plain array of ArgEntry
// records ended by an ARG_END entry. parse_args fills the entries' values
// from the process arguments; print_arg_help lists the named entries;
// arg_text reads a string entry's value back. typed_alone and
// process_typed_alone read a command line as it was typed, before a Windows
// runtime expands its wildcards, to tell a help word typed alone from the
// file names it would expand to.
//
// Grammar: an argument that equals an entry's name (ASCII case folded, whole
// string) is that keyword; every other argument is positional and fills the
// next unnamed entry whose value is still zero. An ARG_STRING keyword takes
// the next argument as its value, whatever it says; an ARG_SWITCH keyword
// takes none. No character is special: no dashes, no "name=value", no
// abbreviations.
//
// Values point into the argument strings themselves (nothing is copied), so
// the argument vector must outlive the template's use.
#ifndef SUPPORT_COMMAND_LINE_H
#define SUPPORT_COMMAND_LINE_H

#include <cstdint>

enum ArgKind : std::uint16_t {
    ARG_END = 0,     // ends the template; only its kind is read
    ARG_STRING = 1,  // takes a string: the keyword's next argument, or the positional argument
    ARG_SWITCH = 2,  // on (value 1) when its keyword is given
};
static_assert(sizeof(ArgKind) == 2, "the kind is an unsigned 16-bit field");

struct ArgEntry {
    ArgKind kind;
    const char* name;     // keyword, or NULL for a positional entry
    std::uintptr_t value; // 0 until given; then the argument's address, or 1 for a switch
};
static_assert(sizeof(std::uintptr_t) == sizeof(const char*), "value is one pointer-sized word");

// Fills the values of `args` from argv[1] .. argv[argc - 1]; argv[0] is not
// examined. Every value must be zero on entry. Returns 1 when every argument
// was accepted (nothing printed), 0 after printing "No argument for %s\n" or
// "Too many arguments\n" on standard output; values stored before the failure
// stay.
int parse_args(ArgEntry* args, int argc, const char* const* argv);

// parse_args, which also gives in `*extra` the index in argv of the argument
// that made "Too many arguments" (a positional one with no entry left for
// it), and 0 after any other result.
int parse_args_noting(ArgEntry* args, int argc, const char* const* argv, int* extra);

// Prints the named entries of `args` on standard output, one a line,
// between the heading "\nAvailable arguments:\n\n" and a closing "\n".
void print_arg_help(const ArgEntry* args);

// 1 when `command_line`, a command line as Windows hands it to a program, is
// the program's name and then `word` alone, unquoted, with nothing but blanks
// or tabs around it. The name is taken as the Windows runtime takes it: up to
// the closing quote when it starts with one, else up to a blank or tab.
int typed_alone(const char* command_line, const char* word);

// typed_alone for the process's own command line on Windows, whose runtime
// expands wildcards in the arguments before main sees them: a "?" typed
// alone comes to main as the names of the one-letter files in the folder,
// and a "/?" as those at the drive's root. Elsewhere 0: the shell has
// already made the arguments what main gets.
int process_typed_alone(const char* word);

// 1 when `arg` is, byte for byte, one of the arguments after the program's
// name in `command_line`, split as the Windows runtime splits a command line
// (quotes removed): arguments are parted by blanks and tabs outside double
// quotes; 2n backslashes before a double quote stand for n backslashes and
// the quote opens or closes a quoted part, 2n+1 for n backslashes and a
// literal quote; two double quotes inside a quoted part stand for one literal
// quote; backslashes before any other byte stand for themselves.
int typed_argument(const char* command_line, const char* arg);

// typed_argument for the process's own command line on Windows: 0 when `arg`,
// one of the process arguments the start-up made for main, is not one
// of the arguments as typed, so it came from the runtime's wildcard
// expansion. 1 for any other string, and elsewhere: the shell has expanded
// every pattern before the program starts, and nothing tells the two apart.
int process_typed_argument(const char* arg);

// The string an ARG_STRING entry was given, or NULL when it was not given.
inline const char* arg_text(const ArgEntry& entry)
{
    return reinterpret_cast<const char*>(entry.value);
}

#endif
