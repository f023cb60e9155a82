#pragma once

#include "entity/Entity.h"

#include <cstdint>
#include <memory>

class Player;
class Sprite;

// A grave marker of the intermission rooms. The engine gives each fallen player a grave and turns the player
// into a skeleton; another living player may pay 20 hit points at the occupied grave to bring the player back:
// the grave shakes for a second, the player pops out, and the marker sinks into the ground. The authority runs
// the revive; on a networked game each machine applies it to the players it controls.
class Grave : public Entity {
public:
    Grave(float x, float y);
    ~Grave() override;

    // What the revive costs the one who pays, and the steps it and the afterglow last.
    static constexpr float REVIVE_COST = 20.f;
    static constexpr std::int32_t REVIVE_STEPS = 60;
    static constexpr std::int32_t SINK_STEPS = 120;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    // A touching player lights the grave's portrait.
    void doCollision(const std::shared_ptr<Entity>& other) override;

    // Gives the grave its fallen player (or none); the engine also marks it occupied.
    void setPlayer(const std::shared_ptr<Player>& newPlayer);
    // The grave's player; null when it has none or the player no longer exists.
    std::shared_ptr<Player> getPlayer() const { return player.lock(); }
    // The reviver pressed "interact" at the grave: the revive starts when the grave holds a player to revive and
    // the reviver has more than 20 whole hit points. Refused without a word otherwise, and on a client copy.
    virtual void tryRevive(const std::shared_ptr<Player>& reviver);
    // The cost and the push of a revive.
    void beginRevive(const std::shared_ptr<Player>& reviver);
    // The end of the revive: the burst, and the player placed above the grave.
    void popPlayer();

    std::int32_t playerClass = 5;
    std::int32_t portraitVariant = 0;
    bool touchedByPlayer = false;
    std::int32_t highlight = 0; // 0 to 60
    bool used = false;
    bool reviverKnown = false;
    std::int32_t reviverIndex = -1;
    // The grave holds a fallen player: only an occupied grave is drawn and touched.
    bool occupied = false;
    bool paid = false;
    bool reviving = false;
    std::int32_t reviveCount = 0;
    std::int32_t sinkCount = 0;
    bool done = false;
    // ---- engine step ----
    // The grave has reminded its player (once, when the intermission fades out).
    bool reminderRaised = false;
    // ---- end of engine step ----

private:
    std::shared_ptr<Player> playerAt(int index) const;
    // Applies the end of the revive to the held player: back at once with 30 steps of stun, or, when it was
    // paid, back with the player's next press.
    void reviveHeldPlayer(Player& held);
    void groundParticles(int kind, int count);
    void stepHighlight();

    std::weak_ptr<Player> player;
    // The player index a state named and no player answered, logged once until another index or the player
    // comes (-1: none).
    std::int32_t missingPlayerReported = -1;
    std::unique_ptr<Sprite> sprite;
    std::unique_ptr<Sprite> portrait;
};
