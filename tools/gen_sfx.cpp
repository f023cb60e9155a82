// gen_sfx: writes every sound effect and music track of the game from the audio list.
//
//   gen_sfx <audio list> <output sfx folder> [name ...]
//
// With names, only those entries are written. Runs on all cores; the output is the same byte for byte on
// every run. Needs no sound device (it never plays anything).

#include "audio/AudioList.h"
#include "audio/AudioWriter.h"
#include "audio/MusicSynth.h"
#include "audio/SfxSynth.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Turns the parsed audio list into one file per selected entry, rendering on a pool of threads.
// Both kinds of entry become Job records that point back into the list, with exactly one of the
// two pointers set. The jobs are sorted by cost and the workers take them through one atomic
// index, so the job vector and the list must stay unchanged until the threads are joined. An entry
// that fails is reported and turns the exit status to 1, while the workers go on with the rest.
struct Job {
    const audiogen::SoundEntry* sound = nullptr;
    const audiogen::MusicEntry* music = nullptr;
    double cost = 0.0; // rough rendering time, to start the long jobs first
};

// Binary mode keeps the bytes as they are. A file that cannot be opened gives false; an empty one
// gives true and an empty text.
bool readText(const std::filesystem::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_sfx <audio list> <output sfx folder> [name ...]\n");
        return 2;
    }
    // SFML's audio module opens OpenAL when it loads; the null driver keeps that from needing a device.
    setenv("ALSOFT_DRIVERS", "null", 0);

    const auto started = std::chrono::steady_clock::now();
    std::string text;
    if (!readText(argv[1], text)) {
        std::fprintf(stderr, "gen_sfx: cannot read %s\n", argv[1]);
        return 1;
    }
    audiogen::AudioList list;
    std::string error;
    if (!audiogen::parseAudioList(text, list, error)) {
        std::fprintf(stderr, "gen_sfx: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Here argc is at least 3, so the range is valid; with no names it is empty, which selects
    // every entry.
    const std::set<std::string> only(argv + 3, argv + argc);

    std::vector<Job> jobs;
    for (const audiogen::MusicEntry& m : list.music) {
        // The check comes ahead of the name filter, so an unknown mood stops the run before
        // anything is written, even in an entry nobody asked for.
        if (!audiogen::isKnownMood(m.mood)) {
            std::fprintf(stderr, "gen_sfx: line %d: unknown mood \"%s\"\n", m.line, m.mood.c_str());
            return 1;
        }
        if (only.empty() || only.count(m.name)) {
            // A second of music weighs as much as ten of a sound: a 60-second track costs 600, a
            // 2-second sound 2.
            jobs.push_back({ nullptr, &m, m.seconds * 10.0 });
        }
    }
    for (const audiogen::SoundEntry& s : list.sounds) {
        if (!audiogen::isKnownSoundKind(s.kind)) {
            std::fprintf(stderr, "gen_sfx: line %d: unknown sound kind \"%s\"\n", s.line, s.kind.c_str());
            return 1;
        }
        if (only.empty() || only.count(s.name)) {
            jobs.push_back({ &s, nullptr, s.seconds });
        }
    }
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.cost > b.cost; });

    const std::filesystem::path outDir = argv[2];
    std::atomic<size_t> next { 0 };
    std::atomic<bool> failed { false };
    std::atomic<uintmax_t> bytes { 0 };
    std::mutex printLock;
    auto worker = [&]() {
        // The atomic increment gives each index to one thread, so no job is rendered twice; a
        // thread ends at its first index past the end.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const Job& job = jobs[i];
            const std::string& name = job.sound ? job.sound->name : job.music->name;
            const std::filesystem::path path = outDir / name;
            std::string err;
            bool ok;
            if (job.sound) {
                ok = audiogen::writeSoundFile(path, name, audiogen::synthSound(*job.sound), audiogen::kSfxRate, 1, err);
            } else {
                ok = audiogen::writeSoundFile(
                    path, name, audiogen::synthMusic(*job.music), audiogen::kMusicRate, 2, err);
            }
            std::error_code ec;
            // With an error_code the call does not throw, and an exception leaving a thread would
            // end the program. On an error the returned size is meaningless, so ec is tested
            // before the size is added.
            const uintmax_t size = ok ? std::filesystem::file_size(path, ec) : 0;
            if (!ok || ec || size == 0) {
                std::lock_guard<std::mutex> lock(printLock);
                std::fprintf(stderr, "gen_sfx: %s: %s\n", name.c_str(), err.empty() ? "nothing written" : err.c_str());
                failed = true;
            } else {
                bytes += size;
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    // The workers use locals of main by reference, so they must end before the totals are read.
    for (std::thread& t : pool) {
        t.join();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("gen_sfx: %zu files, %.1f MB in %s, %.1f s on %u threads\n", jobs.size(),
        static_cast<double>(bytes.load()) / 1e6, outDir.string().c_str(), seconds, threads);
    return failed ? 1 : 0;
}
