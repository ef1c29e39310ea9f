#include "whole_run.h"

#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "fuzz_support.h"

constexpr std::size_t MAX_WORDS = 8;
constexpr std::size_t MAX_WORD = 32;
static const char CONFIG_NAME[] = "velmar.prefs";
static const char DIR_NAME[] = "dir";
static const char SENTINEL[] = "left as it was\n";

static std::string work_dir;

void whole_run_init()
{
    work_dir = std::string(scratch_dir()) + "/work";
    std::string dir = work_dir + "/" + DIR_NAME;
    if (mkdir(work_dir.c_str(), 0700) != 0 || mkdir(dir.c_str(), 0700) != 0) {
        std::perror(dir.c_str());
        std::abort();
    }
    capture_stdout_init();
}

static std::vector<std::string> split_words(const char* text, std::size_t size)
{
    std::vector<std::string> words;
    if (size == 0)
        return words;
    std::string word;
    for (std::size_t i = 0; i <= size && words.size() < MAX_WORDS; ++i) {
        if (i == size || text[i] == ' ') {
            words.push_back(word);
            word.clear();
        } else if (word.size() < MAX_WORD) {
            word += (text[i] == '/' || text[i] == '\0') ? '_' : text[i];
        }
    }
    return words;
}

static bool is_directory(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

static bool exists(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0;
}

static bool same_regular_file(const char* a, const char* b)
{
    struct stat info_a;
    struct stat info_b;
    return stat(a, &info_a) == 0 && stat(b, &info_b) == 0 && S_ISREG(info_a.st_mode)
        && info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
}

static OutputLines split_lines(const std::string& text)
{
    OutputLines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        FUZZ_CHECK(lf != std::string::npos);
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    return lines;
}

// What a run of these arguments must end in, worked out from the files as
// they are before it: the status, the one message, and whether the output
// may have been touched.
struct Expected {
    int status;
    std::string message;
    bool output_opened;
};

static std::string format_message(const char* what, const char* path, const char* tail)
{
    return std::string(what) + " " + path + tail + "\n";
}

static Expected expected_run(const ToolShape* tool, const ArgEntry* args, int parsed,
                             const std::string& parse_message)
{
    if (!parsed)
        return { 10, parse_message, false };
    const char* config = arg_text(args[0]);
    const char* output = arg_text(args[1]);
    if (config == NULL)
        return { 10, "No velmar.prefs file specified\n", false };
    if (output == NULL)
        return { 10, tool->no_output_message, false };
    if (!exists(config))
        return { 10, format_message("Failed to open", config, " for reading"), false };
    // The configuration is never a pipe here: a folder is the only one that
    // cannot be read, and that shows before the output is opened.
    if (is_directory(config))
        return { 10, format_message("Failed to read", config, ""), false };
    if (same_regular_file(config, output))
        return { 10, format_message("Failed to open", output, " for writing: it is the velmar.prefs file"), false };
    if (output[0] == '\0' || is_directory(output))
        return { 10, format_message("Failed to open", output, " for writing"), false };
    return { 0, "", true };
}

int fuzz_whole_run(const ToolShape* tool, const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const char* lf = static_cast<const char*>(std::memchr(text, '\n', size));
    std::size_t args_size = lf == NULL ? size : static_cast<std::size_t>(lf - text);
    std::vector<std::string> words = split_words(text, args_size);
    const char* config_bytes = lf == NULL ? text + size : lf + 1;
    std::size_t config_size = static_cast<std::size_t>(text + size - config_bytes);
    std::string config_path = work_dir + "/" + CONFIG_NAME;
    FUZZ_CHECK(write_whole_file(config_path.c_str(), config_bytes, config_size));

    std::vector<const char*> argv;
    argv.push_back("tool");
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    int argc = static_cast<int>(argv.size());
    const bool help = argc == 2 && std::strcmp(argv[1], "?") == 0;

    // The template the tool documents tells which words are paths; each of
    // those is made a path in the scratch folder (an empty one stays empty,
    // and names no file).
    std::size_t entries = 0;
    while (tool->arg_template[entries].kind != ARG_END)
        ++entries;
    std::vector<ArgEntry> args(tool->arg_template, tool->arg_template + entries + 1);
    std::vector<std::string> paths(words.size());
    int parsed = 1;
    std::string parse_message;
    if (!help) {
        std::vector<ArgEntry> shape(args);
        capture_stdout_begin();
        parse_args(shape.data(), argc, argv.data());
        capture_stdout_end();
        for (std::size_t w = 0; w < words.size(); ++w) {
            for (std::size_t e = 0; e < entries; ++e) {
                if (shape[e].name == NULL && arg_text(shape[e]) == argv[w + 1] && !words[w].empty())
                    paths[w] = work_dir + "/" + words[w];
            }
            if (!paths[w].empty())
                argv[w + 1] = paths[w].c_str();
        }
        capture_stdout_begin();
        parsed = parse_args(args.data(), argc, argv.data());
        parse_message = capture_stdout_end();
    }

    Expected expected = help ? Expected{ 0, tool->help, false } : expected_run(tool, args.data(), parsed, parse_message);
    const char* config = help ? NULL : arg_text(args[0]);
    const char* output = help ? NULL : arg_text(args[1]);
    // An output that names the configuration, or the file written above,
    // gets no sentinel: that would change what the run reads.
    const bool output_is_config = output != NULL && config_path == output;
    const bool sentinel = output != NULL && output[0] != '\0' && !output_is_config
        && !(config != NULL && std::strcmp(config, output) == 0) && !is_directory(output);
    if (sentinel)
        FUZZ_CHECK(write_whole_file(output, SENTINEL, sizeof SENTINEL - 1));

    const int descriptors = next_descriptor();
    capture_stdout_begin();
    const int status = tool->run(argc, argv.data());
    const std::string message = capture_stdout_end();

    // Every file the run opened is closed again.
    FUZZ_CHECK(next_descriptor() == descriptors);
    FUZZ_CHECK(status == 0 || status == 10);
    FUZZ_CHECK(status == expected.status);
    FUZZ_CHECK(message == expected.message);

    std::string written;
    if (!expected.output_opened && sentinel) {
        FUZZ_CHECK(read_whole_file(output, &written));
        FUZZ_CHECK(written == SENTINEL);
    }
    // The configuration is only ever read, even when the output names it.
    std::string kept;
    FUZZ_CHECK(read_whole_file(config_path.c_str(), &kept));
    FUZZ_CHECK(kept.size() == config_size && std::memcmp(kept.data(), config_bytes, config_size) == 0);
    if (status == 0 && !help) {
        FUZZ_CHECK(read_whole_file(output, &written));
        FUZZ_CHECK(std::memchr(written.data(), '\0', written.size()) == NULL);
        FUZZ_CHECK(written.empty() || written.back() == '\n');
        tool->check_output(split_lines(written), args.data());
    }
    // A run starts from a fresh state: the same run again, straight after,
    // writes the same bytes (the time aside). Only a list that reads as a
    // configuration, a line of it opening with AREA and a value (Quillet's,
    // for an area tagged AREA), is refused the second time, and kept.
    if (status == 0 && !help) {
        OutputLines lines = split_lines(written);
        capture_stdout_begin();
        const int again_status = tool->run(argc, argv.data());
        const std::string again_message = capture_stdout_end();
        std::string again;
        FUZZ_CHECK(read_whole_file(output, &again));
        if (again_status == 10) {
            FUZZ_CHECK(again_message == std::string("Failed to open ") + output
                       + " for writing: it holds AREA lines, as a velmar.prefs file does\n");
            FUZZ_CHECK(again == written);
        } else {
            FUZZ_CHECK(again_status == 0);
            FUZZ_CHECK(again_message.empty());
            OutputLines again_lines = split_lines(again);
            FUZZ_CHECK(again_lines.size() == lines.size());
            for (std::size_t i = 0; i < lines.size(); ++i)
                FUZZ_CHECK(static_cast<int>(i) == tool->time_line || again_lines[i] == lines[i]);
        }
    }

    for (const std::string& path : paths) {
        if (!path.empty() && path != config_path && !is_directory(path.c_str()))
            unlink(path.c_str());
    }
    return 0;
}
