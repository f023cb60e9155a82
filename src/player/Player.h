#pragma once

#include "entity/Unit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A player character. Only what the entity base reads exists so far: the player's slot index. Movement,
// actions and everything else join it with the player character.
class Player : public Unit {
public:
    std::uint8_t playerIndex = 0; // 0 to 3

    // Contacts and the debug noclip mode, as the entity pass uses them.
    // The entity this player's doCollision asked to leave alone: the collision pass clears it and ends that
    // pair instead of calling the other entity's doCollision.
    std::shared_ptr<Entity> skipContact;
    // Debug mode in which the player passes through tiles; a noclip player below the level is not moved back.
    bool noclip = false;

    // Level entry, revival and presence state read by the Client's passes.
    bool enteringLevel = false; // the player is being brought into a level and cannot move yet
    float transitionFade = 1.0f; // 0 to 1: how far the level fade shows the player and its companions
    bool serverReportedDead = false; // on a copy received from the server: the server has it dead
    std::int32_t reincarnateCount = 0; // reincarnations left from items
    std::int32_t holyReincarnations = 0; // reincarnations left from the holy tree
    std::int32_t reviveCounter = 0; // steps of the revival countdown under way
    bool revivePending = false; // a revival is under way
    bool isSpectatingWraith = false; // out of the run, watching as a wraith
    bool awaitingTransfer = false; // waiting on a grave or for a change of body

    // Status effects the server made for this player that its own client must apply, oldest first; whoever sends
    // them to the client takes them from here.
    std::vector<std::unique_ptr<StatusEffect>> statusEffectsToSend;

    // Queues the effect for this player's client.
    void sendStatusEffectToClient(std::unique_ptr<StatusEffect> effect) override;

    // "Player " and the slot index.
    std::string getName() override;
    int getPlayerIndex() const override { return playerIndex; }
    // A player always goes with the party.
    bool persistsAcrossLevels() const override { return true; }
    // The fall-out hit of every unit; then, unless in noclip mode, the player is put at the level's centre.
    void onFellOutOfLevel(const Level& level) override;
    // A solid player whose skip-contact names the other clears it and ends the pair.
    bool collisionSkip(const std::shared_ptr<Entity>& other) override;

    // ---- data model, construction and level binding ----
    // ---- end of data model, construction and level binding ----

    // ---- stats ----
    // ---- end of stats ----

    // ---- new character set-up, progression and skill bookkeeping ----
    // ---- end of new character set-up, progression and skill bookkeeping ----

    // ---- class appearance and drawing ----
    // ---- end of class appearance and drawing ----

    // ---- movement controls, jump controls, interaction and emotes ----
    // ---- end of movement controls, jump controls, interaction and emotes ----

    // ---- player step and movement physics ----
    // ---- end of player step and movement physics ----

    // ---- collision, contact, teleports and small services ----
    // ---- end of collision, contact, teleports and small services ----

    // ---- stealth, status visuals and light ----
    // ---- end of stealth, status visuals and light ----

protected:
    Player(float x, float y, std::uint8_t index)
        : Unit(x, EntityType::PLAYER, y, 8.f, 12.f)
        , playerIndex(index)
    {
        team = 0;
    }
};
