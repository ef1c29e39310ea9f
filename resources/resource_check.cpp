// Reads a built program's version resource and manifest back through the
// Windows API and checks them against what the project says: its version,
// the copyright line of its licence, the tool's name and description.
//
//   resource_check PROGRAM VERSION LICENSE DESCRIPTION
//
// VERSION is the project's ("1.0"): the resource must give it in four parts
// ("1.0.0.0"). Prints one line for each thing that is wrong and exits 1 when
// there is one, else prints nothing and exits 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <windows.h>

static int failures = 0;

static void fail(const char* what, const char* detail)
{
    std::printf("resource_check: %s%s%s\n", what, detail[0] != '\0' ? ": " : "", detail);
    ++failures;
}

// The project's version as the four numbers a version resource holds, the
// parts it does not give being 0. Returns 0 when it is not such a version.
static int parse_version(const char* text, unsigned parts[4])
{
    for (int i = 0; i < 4; ++i)
        parts[i] = 0;
    const char* at = text;
    for (int i = 0; i < 4; ++i) {
        char* end = NULL;
        unsigned long number = std::strtoul(at, &end, 10);
        if (end == at || number > 0xFFFF)
            return 0;
        parts[i] = static_cast<unsigned>(number);
        if (*end == '\0')
            return 1;
        if (*end != '.')
            return 0;
        at = end + 1;
    }
    return 0;
}

// The licence's first line that begins with "Copyright ", without its line
// end, into `line`. Returns 0 when there is none.
static int copyright_line(const char* license, char* line, int size)
{
    std::FILE* file = std::fopen(license, "rb");
    if (file == NULL)
        return 0;
    int found = 0;
    while (!found && std::fgets(line, size, file) != NULL) {
        line[std::strcspn(line, "\r\n")] = '\0';
        found = std::strncmp(line, "Copyright ", 10) == 0;
    }
    std::fclose(file);
    return found;
}

static void check_string(const void* info, const char* name, const char* expected)
{
    char query[100];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\040904b0\\%s", name);
    void* value = NULL;
    UINT length = 0;
    if (!VerQueryValueA(info, query, &value, &length) || value == NULL) {
        fail("no string in US English, UTF-16", name);
        return;
    }
    if (std::strcmp(static_cast<const char*>(value), expected) != 0) {
        char detail[600];
        std::snprintf(detail, sizeof detail, "%s is \"%s\", not \"%s\"", name, static_cast<const char*>(value),
                      expected);
        fail("wrong string", detail);
    }
}

static void check_version_resource(const char* program, const unsigned version[4], const char* copyright,
                                   const char* description)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(program, &ignored);
    static char info[65536];
    if (size == 0 || size > sizeof info || !GetFileVersionInfoA(program, 0, size, info)) {
        fail("no version resource", program);
        return;
    }
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    if (!VerQueryValueA(info, "\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed) {
        fail("no fixed version information", "");
        return;
    }
    const DWORD high = version[0] << 16 | version[1];
    const DWORD low = version[2] << 16 | version[3];
    if (fixed->dwFileVersionMS != high || fixed->dwFileVersionLS != low)
        fail("wrong file version", "");
    if (fixed->dwProductVersionMS != high || fixed->dwProductVersionLS != low)
        fail("wrong product version", "");
    if (fixed->dwFileType != VFT_APP)
        fail("not marked as a program", "");

    struct Translation { WORD language; WORD code_page; };
    Translation* translation = NULL;
    if (!VerQueryValueA(info, "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length)
        || length < sizeof *translation || translation->language != 0x0409 || translation->code_page != 1200)
        fail("the translation is not US English, UTF-16", "");

    char quad[40];
    std::snprintf(quad, sizeof quad, "%u.%u.%u.%u", version[0], version[1], version[2], version[3]);
    const char* file = std::strrchr(program, '\\');
    const char* slash = std::strrchr(program, '/');
    if (file == NULL || (slash != NULL && slash > file))
        file = slash;
    file = file == NULL ? program : file + 1;
    char stem[MAX_PATH];
    std::snprintf(stem, sizeof stem, "%s", file);
    char* dot = std::strrchr(stem, '.');
    if (dot != NULL)
        *dot = '\0';

    check_string(info, "FileVersion", quad);
    check_string(info, "ProductVersion", quad);
    check_string(info, "ProductName", "Tolvane and Quillet");
    check_string(info, "LegalCopyright", copyright);
    check_string(info, "OriginalFilename", file);
    check_string(info, "InternalName", stem);
    check_string(info, "FileDescription", description);
}

// What the manifest must say, each as it stands in the text.
static const char* const MANIFEST_PARTS[] = {
    "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>",
    "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>",
    "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
    "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",  // Windows 7
    "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",  // Windows 8
    "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",  // Windows 8.1
    "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // Windows 10 and 11
    NULL
};

static void check_manifest(const char* program, const unsigned version[4])
{
    HMODULE module = LoadLibraryExA(program, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL) {
        fail("cannot read the resources of", program);
        return;
    }
    // 1 is the manifest Windows reads when it starts the program.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    HGLOBAL loaded = found != NULL ? LoadResource(module, found) : NULL;
    const char* bytes = loaded != NULL ? static_cast<const char*>(LockResource(loaded)) : NULL;
    if (bytes == NULL) {
        fail("no manifest", program);
        FreeLibrary(module);
        return;
    }
    static char text[65536];
    DWORD size = SizeofResource(module, found);
    if (size >= sizeof text)
        size = sizeof text - 1;
    std::memcpy(text, bytes, size);
    text[size] = '\0';
    FreeLibrary(module);

    for (const char* const* part = MANIFEST_PARTS; *part != NULL; ++part) {
        if (std::strstr(text, *part) == NULL)
            fail("the manifest lacks", *part);
    }
    char identity[60];
    std::snprintf(identity, sizeof identity, "version=\"%u.%u.%u.%u\"", version[0], version[1], version[2],
                  version[3]);
    if (std::strstr(text, identity) == NULL)
        fail("the manifest's identity lacks", identity);
}

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::printf("usage: resource_check PROGRAM VERSION LICENSE DESCRIPTION\n");
        return 2;
    }
    unsigned version[4];
    if (!parse_version(argv[2], version)) {
        std::printf("resource_check: %s is not a version\n", argv[2]);
        return 2;
    }
    char copyright[500];
    if (!copyright_line(argv[3], copyright, sizeof copyright)) {
        std::printf("resource_check: %s has no copyright line\n", argv[3]);
        return 2;
    }
    check_version_resource(argv[1], version, copyright, argv[4]);
    check_manifest(argv[1], version);
    return failures == 0 ? 0 : 1;
}
