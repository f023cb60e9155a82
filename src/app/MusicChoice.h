#pragma once

#include <string>
#include <vector>

// What the music choice reads of the running game, gathered by the client once per step from its engine,
// the current level, the final boss and the players.
struct MusicChoiceInput {
    // The engine.
    bool inIntermission = false;
    bool fadeOut = false; // a level fade-out is running
    bool fadeIn = false;
    bool gameOver = false;
    bool victoryRecorded = false;
    int victoryCountdown = 0;
    bool runStarting = false; // character selection
    int intermissionType = 0;
    bool networked = false;
    bool creditsActive = false;

    // The players: in a local engine the in-shop flag of every player, in a networked one that of the
    // client's own player (myPlayer), when there is one.
    std::vector<bool> playersInShop;
    bool hasMyPlayer = false;
    bool myPlayerInShop = false;

    // The current level (the rest of this block counts only with hasLevel).
    bool hasLevel = false;
    int act = 0; // Act (level/Act.h)
    bool tutorial = false;
    int levelFeel = 0;
    bool alternateMusic = false;
    bool campfire = false; // a bonfire burns in the intermission camp
    bool victory = false;
    int cutsceneStage = 0;
    bool customTracks = false; // built from a custom world, which names its own tracks
    std::string levelTrack;
    std::string bossTrack;
    bool clientSideLevel = false;
    bool replicatedBossFight = false; // the boss-fight flag a client-side level receives
    int engagedBossCount = 0;

    // The first final boss in the level, when there is one.
    bool hasFinalBoss = false;
    bool finalBossDead = false;
    int finalBossFormChange = 0;
    int finalBossStage = 0;
};

// One request of the music choice to the music layer.
struct MusicAction {
    enum Type {
        PLAY, // playMusic (track, transition, restart)
        PLAY_ALT, // playAltMusic (track)
        STOP_ALT, // stop the alternate track and its chain
        STOP_ALL, // stopAllMusic
        FADE_OUT, // raise the fade-out flag
        SPECIFIC_VOLUME, // setSpecificMusicVolume (track, value)
        CHILD_PERCENT, // setMusicChildPercent (track, value)
    };
    Type type = PLAY;
    std::string track;
    bool transition = false;
    bool restart = false;
    float value = 0.0f;

    bool operator==(const MusicAction&) const = default;
};

// The client's choice of music: once per step it works out from the game state which track family should
// play, asks the music layer for a track only when the family changes, keeps the campfire ambience of the
// intermission camp on the alternate track, and lets the music layer advance its fades.
class MusicChoice {
public:
    // The track families of musicState.
    enum State : int {
        LEVEL = 0,
        BOSS = 1,
        SHOP = 2,
        INTERMISSION = 3,
        GAME_OVER = 4,
        CHARACTER_SELECT = 5,
        FINAL_BOSS_1 = 6,
        FINAL_BOSS_2 = 7,
        CREDITS = 8,
        NONE = 9, // nothing chosen yet: forces a new choice
    };

    // The choice of one step: updates the state and returns the requests in order.
    std::vector<MusicAction> decide(const MusicChoiceInput& in);
    // decide, the requests carried out by the resource manager, then ResourceManager::updateAudio.
    void update(const MusicChoiceInput& in);
    // Carries out requests through the resource manager.
    static void apply(const std::vector<MusicAction>& actions);

    // The tables ("" where the table has no track).
    static std::string levelTheme(int act, bool alternate, bool tutorial, int levelFeel);
    static std::string bossTheme(int act);
    static std::string intermissionAmbience(int intermissionType);
    // A boss fight: the replicated flag on a client-side level, else engaged bosses.
    static bool bossFightOn(const MusicChoiceInput& in);
    // The shop rule: every player (at least one) in a local game, the own player in a networked one.
    static bool playersInShop(const MusicChoiceInput& in);

    int musicState = NONE;
    int campfireAmbienceStopped = 1; // 1 while the campfire ambience is not playing, 0 while it plays
    bool restartBossMusic = false; // the restart argument of boss tracks

private:
    void chooseBuiltIn(const MusicChoiceInput& in, std::vector<MusicAction>& out);
};
