#include "whole_run.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "fuzz_support.h"

constexpr std::size_t MAX_WORDS = 8;
constexpr std::size_t MAX_WORD = 32;
static const char CONFIG_NAME[] = "velmar.prefs";
static const char DIR_NAME[] = "dir";
static const char SENTINEL[] = "left as it was\n";
// Whether the tools write their warnings, reasons and hints on standard
// error yet; until they do, they write nothing there at all.
constexpr bool TOOLS_WARN = false;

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
    capture_stderr_init();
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
            word += text[i] == '\0' ? '_' : text[i];
        }
    }
    return words;
}

// The word as a path in the scratch folder; an empty word stays empty and
// names no file.
static std::string scratch_path(std::string word)
{
    if (word.empty())
        return word;
    for (char& c : word) {
        if (c == '/')
            c = '_';
    }
    return work_dir + "/" + word;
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

// The runtime's time text for one of the seconds from `first` to `last`.
static bool stamp_of_run(const std::string& stamp, std::time_t first, std::time_t last)
{
    for (std::time_t t = first; t <= last; ++t) {
        const char* text = std::ctime(&t);
        if (text != NULL && stamp == text)
            return true;
    }
    return false;
}

// The output as written, with the time line's text (the runtime's own,
// which the reference cannot know) checked to be the run's time and put
// back as the reference writes it.
static std::string without_stamp(const std::string& written, const ReferenceRun& expected, std::time_t first,
                                 std::time_t last)
{
    if (expected.stamp_at == std::string::npos || written.size() < expected.stamp_at)
        return written;
    std::size_t lf = written.find('\n', expected.stamp_at);
    FUZZ_CHECK(lf != std::string::npos);
    std::string stamp = written.substr(expected.stamp_at, lf + 1 - expected.stamp_at);
    FUZZ_CHECK(stamp_of_run(stamp, first, last));
    return written.substr(0, expected.stamp_at) + written.substr(lf + 1);
}

// The number of lines of `bytes`, the last one counted without its LF.
static std::size_t count_lines(const std::string& bytes)
{
    std::size_t lines = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || i + 1 == bytes.size())
            ++lines;
    }
    return lines;
}

// Every warning that names a line of the configuration names one that it
// has: "<tool>:<configuration>:<line>: warning: ...".
static void check_warned_lines(const std::string& warnings, const char* prefs, const std::string& prefs_bytes)
{
    const std::string prefix = std::string(":") + prefs + ":";
    const std::size_t lines = count_lines(prefs_bytes);
    std::size_t start = 0;
    while (start < warnings.size()) {
        std::size_t lf = warnings.find('\n', start);
        FUZZ_CHECK(lf != std::string::npos);
        std::string line = warnings.substr(start, lf - start);
        start = lf + 1;
        std::size_t at = line.find(prefix);
        if (at == std::string::npos || at + prefix.size() >= line.size())
            continue;
        at += prefix.size();
        std::size_t number = 0;
        std::size_t digits = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && digits < 12) {
            number = number * 10 + static_cast<std::size_t>(line[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || line.compare(at, 11, ": warning: ") != 0)
            continue;
        FUZZ_CHECK(number >= 1 && number <= lines);
    }
}

// One run of the tool, compared with the reference worked out from the
// files as they are before it. Unless `warnings_lost`, its standard error
// is compared too; else every write there fails, and nothing else of the
// run may change for it. Returns the run's status.
static int compare_run(const ToolShape* tool, int argc, const char* const* argv, const char* prefs,
                       const std::string& prefs_bytes, const char* output, bool warnings_lost)
{
    const ReferenceRun expected = reference_run(tool->reference, argc, argv);
    const bool output_existed = output != NULL && exists(output);
    std::string before;
    if (output_existed && !is_directory(output))
        FUZZ_CHECK(read_whole_file(output, &before));

    const int descriptors = next_descriptor();
    const std::time_t first = std::time(NULL);
    capture_stdout_begin();
    capture_stderr_begin(warnings_lost);
    const int status = tool->run(argc, argv);
    const std::string warnings = capture_stderr_end();
    const std::string message = capture_stdout_end();
    const std::time_t last = std::time(NULL);

    // Every file the run opened is closed again.
    FUZZ_CHECK(next_descriptor() == descriptors);
    FUZZ_CHECK(status == expected.status);
    fuzz_check_same("standard output", expected.standard_output, message);
    if (!warnings_lost) {
        fuzz_check_same("standard error", TOOLS_WARN ? expected.standard_error : std::string(), warnings);
        if (prefs != NULL)
            check_warned_lines(warnings, prefs, prefs_bytes);
    }
    if (output == NULL || output[0] == '\0')
        return status;
    std::string after;
    if (expected.output_opened) {
        FUZZ_CHECK(read_whole_file(output, &after));
        fuzz_check_same("output", expected.output, without_stamp(after, expected, first, last));
    } else if (output_existed) {
        // A run that does not open its output leaves it as it was.
        if (!is_directory(output)) {
            FUZZ_CHECK(read_whole_file(output, &after));
            fuzz_check_same("untouched output", before, after);
        }
    } else {
        FUZZ_CHECK(!exists(output));
    }
    return status;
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
    const int argc = static_cast<int>(argv.size());

    // The words the tool takes for its two paths become paths in the
    // scratch folder; a help word alone stays as it is.
    std::string paths[2];
    const char* output = NULL;
    if (!reference_help_word(argc, argv.data())) {
        ReferenceArgs args;
        reference_parse(tool->reference, argc, argv.data(), &args);
        if (args.prefs != 0) {
            paths[0] = scratch_path(words[static_cast<std::size_t>(args.prefs - 1)]);
            argv[static_cast<std::size_t>(args.prefs)] = paths[0].c_str();
        }
        if (args.output != 0) {
            paths[1] = scratch_path(words[static_cast<std::size_t>(args.output - 1)]);
            argv[static_cast<std::size_t>(args.output)] = paths[1].c_str();
            output = paths[1].c_str();
        }
    }

    // An output that names the configuration, or the file written above,
    // gets no sentinel: that would change what the run reads.
    const bool sentinel = output != NULL && output[0] != '\0' && config_path != output && paths[0] != output
        && !is_directory(output);
    if (sentinel)
        FUZZ_CHECK(write_whole_file(output, SENTINEL, sizeof SENTINEL - 1));

    const char* prefs = paths[0].empty() ? NULL : paths[0].c_str();
    const std::string prefs_bytes(config_bytes, config_size);
    int status = compare_run(tool, argc, argv.data(), prefs, prefs_bytes, output, false);
    // A run starts from a fresh state: the same run again, straight after,
    // over the output the first one wrote, is the reference's run too, and
    // it writes the same with its warnings lost.
    if (status == 0 && output != NULL)
        compare_run(tool, argc, argv.data(), prefs, prefs_bytes, output, true);

    // The configuration is only ever read, even when the output names it.
    std::string kept;
    FUZZ_CHECK(read_whole_file(config_path.c_str(), &kept));
    FUZZ_CHECK(kept.size() == config_size && std::memcmp(kept.data(), config_bytes, config_size) == 0);

    for (const std::string& path : paths) {
        if (!path.empty() && path != config_path && !is_directory(path.c_str()))
            unlink(path.c_str());
    }
    return 0;
}
