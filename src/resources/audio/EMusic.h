#pragma once

#include <SFML/Audio/Music.hpp>

#include <cstddef>
#include <string>

// A streamed music track. Tracks loop; a track may have a loop point (where each repetition starts) and may
// be chained to a child track that plays in step with it and takes a share of its volume. Owned by the
// resource manager's music map until shut-down.
//
// The library streams the track on a thread of its own and calls onGetData, onSeek and onLoop there (and
// onSeek also from stop and setPlayingOffset on the calling thread). onGetData counts the samples handed out
// and ends each pass at loopEnd; onLoop sends the stream back to the loop start. A start from stopped begins
// at the very start of the file, intro included.
class EMusic : public sf::Music {
public:
    EMusic() = default;
    ~EMusic() override;

    std::string name;
    bool firstSeekDone = false;
    // Loop start and track length in interleaved samples (frames x channels).
    unsigned int loopStart = 0;
    unsigned int loopEnd = 0;
    // Interleaved samples delivered since the last start or loop (stream thread).
    unsigned int position = 0;
    EMusic* child = nullptr; // the next track of the chain (not owned)
    EMusic* parent = nullptr; // the track whose child this is (not owned)
    float childPercent = 0.0f; // share of the volume handed to the child, 0 to 1

    // Open the stream and set loopEnd to the track's length. The memory must outlive the track.
    bool openTrackFromFile(const std::string& path);
    bool openTrackFromMemory(const void* data, std::size_t size);

    // Sets the loop start to the given time in seconds (rounded to a whole interleaved sample). A time at or
    // beyond the end of the track is refused with a WARNING and the track loops from its start.
    void setLoopPoint(float seconds);

    // Gives the track (1 - childPercent) x volume and its child the rest, down the chain; the last track
    // gets what is left. Does nothing for a null track.
    static void setVolume(EMusic* track, float volume);
    using sf::SoundSource::setVolume;
    // The sum of the volumes of this track and every track below it.
    float getTotalVolume() const;

    // Paused: resume; stopped: rewind to the very start and play; playing: nothing. Then the child plays too
    // and is put at this track's playing offset when it drifted.
    void play() override;
    // Puts a stopped stream at the very start of the file (the intro), as play does from stopped.
    void rewind();
    // Stops (pauses) this track and every track below it in the chain.
    void stop() override;
    void pause() override;
    // Moves this track (offset counted from the loop start once the track has started) and puts a playing
    // child at the new offset. The library's stop inside it leaves the chain alone.
    void setPlayingOffset(sf::Time offset);

protected:
    bool onGetData(Chunk& data) override;
    void onSeek(sf::Time timeOffset) override;
    sf::Int64 onLoop() override;

private:
    void measureLength();
    // Puts a playing or paused child at this track's playing offset when the two differ.
    void alignChild(const char* origin);

    // Set while the library stops this stream on its own way to a new offset.
    bool stoppingForSeek_ = false;
};
