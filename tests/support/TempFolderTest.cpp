/*
 * Moves the process into a new folder for the length of a test and back again, with the logger
 * running in between. The working folder is shared by the whole process, so SetUp remembers the
 * old one and TearDown restores it. The file helpers build their paths from folder, not from the
 * working folder.
 */
#include "support/TempFolderTest.h"

#include "base/Log.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

void TempFolderTest::SetUp()
{
    previous_ = std::filesystem::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::random_device rd;
    std::ostringstream name;
    name << "tarnvel-" << info->test_suite_name() << "-" << info->name() << "-" << std::hex << rd();
    std::string safe = name.str();
    // A parameterised test has slashes in its names, which would otherwise make nested folders.
    for (char& c : safe)
        if (c == '/')
            c = '_';
    folder = std::filesystem::temp_directory_path() / safe;
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    Log::init();
}

void TempFolderTest::TearDown()
{
    Log::shutdown();
    // Leaves the folder before removing it, as some platforms refuse to delete the current one; a
    // failed removal lands in ec and throws nothing.
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

std::vector<std::string> TempFolderTest::logLines() const
{
    std::vector<std::string> lines;
    std::ifstream in(folder / "logs" / "log.log");
    std::string line;
    const std::string repeated = "(the previous line was repeated ";
    while (std::getline(in, line)) {
        size_t at = line.find(repeated);
        if (at == std::string::npos || lines.empty()) {
            lines.push_back(line);
            continue;
        }
        // Commas in the count are skipped, so 1,200 reads as 1200.
        std::string digits;
        for (size_t i = at + repeated.size(); i < line.size() && line[i] != ' '; ++i)
            if (line[i] != ',')
                digits += line[i];
        // A copy, since push_back can move the strings and leave a reference dangling.
        const std::string previous = lines.back();
        for (long long n = std::stoll(digits); n > 0; --n)
            lines.push_back(previous);
    }
    return lines;
}

bool TempFolderTest::logContains(std::string_view text) const
{
    for (const auto& line : logLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

void TempFolderTest::writeFile(const std::filesystem::path& relative, std::string_view bytes) const
{
    auto path = folder / relative;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolderTest::readFile(const std::filesystem::path& relative) const
{
    std::ifstream in(folder / relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
