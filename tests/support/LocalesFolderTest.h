#pragma once

#include "support/TempFolderTest.h"

#include <filesystem>
#include <locale>

// A work folder holding the built catalogues of every language, as the game finds them beside itself; the
// process locale is put back after each test.
class LocalesFolderTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        std::filesystem::copy(std::filesystem::path(TARNVEL_RUN_DIR) / "locales", folder / "locales",
            std::filesystem::copy_options::recursive);
    }
    void TearDown() override
    {
        std::locale::global(std::locale::classic());
        TempFolderTest::TearDown();
    }
};
