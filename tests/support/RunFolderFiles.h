#pragma once

#include <filesystem>
#include <initializer_list>

// Gives a test's folder a part of the built run folder, as the installed game reads it (loose files): the content
// folders named (those the build made) are linked, the data files named are copied.
void useRunFolderFiles(const std::filesystem::path& folder, std::initializer_list<const char*> contents,
    std::initializer_list<const char*> dataFiles);
