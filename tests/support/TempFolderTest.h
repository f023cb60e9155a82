#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Gives each test a fresh temporary folder as its working folder (the game uses paths relative to it:
// "logs/", "./config", "data.trz") and an initialised logger writing into it, so a test can read back the
// log lines its code wrote. Everything is removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The lines of "logs/log.log" written so far, as the code logged them: a line that says the previous line
    // was repeated N more times stands for N more copies of it.
    std::vector<std::string> logLines() const;
    // True when some written log line contains the text.
    bool logContains(std::string_view text) const;
    // Writes a file below the temporary folder (creating its folders) with the given bytes.
    void writeFile(const std::filesystem::path& relative, std::string_view bytes) const;
    // The whole contents of a file below the temporary folder ("" when it cannot be read).
    std::string readFile(const std::filesystem::path& relative) const;

    std::filesystem::path folder;

private:
    std::filesystem::path previous_;
};
