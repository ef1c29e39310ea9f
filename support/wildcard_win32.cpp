// Linked into each tool's Windows executable, and only there.
//
// A Windows shell hands a pattern such as *.prefs to the program as it was
// typed; expanding it is the program's runtime's job. A nonzero value here
// asks the MinGW-w64 start-up code to expand every unquoted argument that
// holds * or ? into the names of the files it matches, in place, before main
// sees the arguments. A pattern that matches nothing is passed on unchanged.
extern "C" {
int _dowildcard = -1;
}
