#include "resources/ResourceManager.h"

#include "resources/ResourceManagerRegistry.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

using namespace resourceregistry;

namespace resourceregistry {

// Assets are read from the archive only when it is loaded (or loading, and sound so far) and the settings ask
// for it.
bool readFromArchive()
{
    if (reg().reloadingLooseFiles.load())
        return false;
    const ResourceArchive* archive = reg().archive.get();
    if (archive == nullptr || !archive->isReadable())
        return false;
    const std::optional<ResourceManager::Settings> settings = ResourceManager::getSettings();
    return settings && settings->loadFromArchive;
}

// Notes the asset for a new archive while the archive is not read from (missing, damaged, or not loaded at all):
// every loader that reads a loose file calls it.
void noteAsset(const std::string& name, int32_t category)
{
    ResourceArchive* archive = reg().archive.get();
    if (archive != nullptr && !archive->isReadable()) {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_ARCHIVE_ASSETS));
        archive->addAsset(name, category);
    }
}

// The "--generate-trz" run only notes every asset: true (having noted it) when that is all there is to do.
bool onlyNoting(const std::string& name, int32_t category)
{
    if (!reg().skipLoading.load())
        return false;
    noteAsset(name, category);
    return true;
}

// The archive's block of a record while assets are read from the archive; with keep, marked to survive the
// freeing of the other blocks (for assets that keep reading their bytes). Null when the archive lacks the record
// (logged by the archive), or when the archive turned out damaged while the record was waited for: looseFile
// is set then, and the loader reads the loose file instead.
ResourceArchive::MemoryBlock* archiveBlock(const std::string& recordName, bool keep, bool& looseFile)
{
    ResourceArchive* archive = reg().archive.get();
    ResourceArchive::MemoryBlock* block = archive->getMemoryBlock(recordName);
    if (block == nullptr) {
        looseFile = !archive->isReadable();
        return nullptr;
    }
    if (keep) {
        std::lock_guard<std::mutex> guard(lockOf(LOCK_ARCHIVE_ASSETS));
        block->keep = true;
    }
    return block;
}

} // namespace resourceregistry

namespace {

const char* const CREATE_NEW_TRZ = "ResourceManager::createNewTrz";

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The packed archive

bool ResourceManager::generateTrzFromCatalogue()
{
    initialize(true, true, true);
    finishInitialization(false);
    const bool rebuilt = reg().archive && reg().archive->isLoaded();
    cleanUp();
    return rebuilt;
}

ResourceArchive* ResourceManager::getArchive()
{
    return reg().archive.get();
}

ResourceArchive* ResourceManager::createArchive()
{
    if (!reg().archive)
        reg().archive = std::make_unique<ResourceArchive>();
    return reg().archive.get();
}

void ResourceManager::destroyArchive()
{
    reg().archive.reset();
}

bool ResourceManager::createNewTrz()
{
    std::error_code ec;
    // The old archive is kept until the new one is complete, so that a failed rebuild loses nothing.
    if (std::filesystem::exists("./data.trz", ec))
        std::printf("%s Existing data.trz detected. It is replaced once the new one is written.\n", CREATE_NEW_TRZ);
    std::printf("%s Creating new data.trz...\n", CREATE_NEW_TRZ);
    std::fflush(stdout);
    if (!createArchive()->create()) {
        std::printf("%s Failed: data.trz was left as it was.\n", CREATE_NEW_TRZ);
        std::fflush(stdout);
        return false;
    }
    auto rebuilt = std::make_unique<ResourceArchive>();
    rebuilt->load();
    reg().archive = std::move(rebuilt);
    std::printf("%s Complete...\n", CREATE_NEW_TRZ);
    std::fflush(stdout);
    return true;
}
