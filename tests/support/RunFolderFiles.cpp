/*
 * Links content folders from TARNVEL_RUN_DIR into a test's folder and copies the data files;
 * absent content is skipped, but an absent data file throws.
 */
#include "support/RunFolderFiles.h"

void useRunFolderFiles(const std::filesystem::path& folder, std::initializer_list<const char*> contents,
    std::initializer_list<const char*> dataFiles)
{
    const std::filesystem::path run(TARNVEL_RUN_DIR);
    for (const char* content : contents)
        if (std::filesystem::exists(run / content))
            std::filesystem::create_directory_symlink(run / content, folder / content);
    for (const char* data : dataFiles)
        std::filesystem::copy_file(run / data, folder / data);
}
