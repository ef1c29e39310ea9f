// The unit tests' scratch folders, each test's own, removed when it ends.
#include "test_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The running test's scratch folder; empty until the test asks for a path.
fs::path scratch_folder;

// The folder's name: the test's own, in letters, digits, '.', '-' and '_'
// (a parameterized test's name holds '/'), then a number that makes it new.
fs::path new_scratch_folder()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "unit_tests.";
    name += info->test_suite_name();
    name += '.';
    name += info->name();
    for (char& c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-' || c == '_';
        if (!plain)
            c = '_';
    }
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) {
        ADD_FAILURE() << "no temporary folder: " << error.message();
        return fs::path();
    }
    // create_directory makes a folder only where none was: the first free
    // number is this test's alone, whoever else runs at the same time.
    for (unsigned n = 0; n < 10000; ++n) {
        fs::path folder = base / (name + '.' + std::to_string(n));
        if (fs::create_directory(folder, error))
            return folder;
        if (error) {
            ADD_FAILURE() << "cannot make " << folder.string() << ": " << error.message();
            return fs::path();
        }
    }
    ADD_FAILURE() << "no free scratch folder for " << name << " in " << base.string();
    return fs::path();
}

// Removes the folder of each test that made one, when the test ends.
class ScratchFolderRemover : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (scratch_folder.empty())
            return;
        std::error_code error;
        fs::remove_all(scratch_folder, error);
        if (error)
            std::fprintf(stderr, "unit_tests: %s is left: %s\n", scratch_folder.string().c_str(),
                         error.message().c_str());
        scratch_folder.clear();
    }
};

const bool remover_added = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ScratchFolderRemover);
    return true;
}();

}  // namespace

std::string scratch_path(const char* name)
{
    if (scratch_folder.empty())
        scratch_folder = new_scratch_folder();
    return (scratch_folder / name).string();
}

std::vector<std::string> scratch_names()
{
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(scratch_path("")).parent_path(), error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
