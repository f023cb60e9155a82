#pragma once

#include <SFML/Audio/Music.hpp>

#include <cstddef>
#include <string>

// A streamed music track. Tracks loop; a track may have a loop point (where each repetition starts) and may
// be chained to a child track that plays in step with it and takes a share of its volume. Owned by the
// resource manager's music map until shut-down.
//
// So far the track holds what loading sets up (name, loop point, length, chain); the streaming callbacks
// that honour the loop point and the playback operations join it with music playback.
class EMusic : public sf::Music {
public:
    std::string name;
    bool firstSeekDone = false;
    // Loop start and track length in interleaved samples (frames x channels).
    unsigned int loopStart = 0;
    unsigned int loopEnd = 0;
    unsigned int position = 0;
    EMusic* child = nullptr; // the next track of the chain (not owned)
    EMusic* parent = nullptr; // the track whose child this is (not owned)
    float childPercent = 0.0f; // share of the volume handed to the child, 0 to 1

    // Open the stream and set loopEnd to the track's length. The memory must outlive the track.
    bool openTrackFromFile(const std::string& path);
    bool openTrackFromMemory(const void* data, std::size_t size);

    // Sets the loop start to the given time in seconds (rounded to a whole interleaved sample).
    void setLoopPoint(float seconds);

    // Gives the track (1 - childPercent) x volume and its child the rest, down the chain; the last track
    // gets what is left. Does nothing for a null track.
    static void setVolume(EMusic* track, float volume);
    using sf::SoundSource::setVolume;

    // Stops this track and every track below it in the chain.
    void stop();

private:
    void measureLength();
};
