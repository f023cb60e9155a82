#pragma once

#include "character/PetDog.h"
#include "entity/StatusEffect.h"
#include "level/Tile.h"
#include "monsters/CaveFloorTest.h"
#include "monsters/Goblin.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A ranger and the dog its level entry makes, in a lit level of the test's own with the game's attack scripts,
// stepped as the engine steps a floor. The replicated sounds are recorded by name.
class PetDogWorld : public CaveFloorTest {
protected:
    void build(const std::vector<std::string>& rows)
    {
        release();
        players.clear();
        sounds.clear();
        makeLevel(rows);
        for (int ty = 0; ty < level->height; ++ty)
            for (int tx = 0; tx < level->width; ++tx)
                level->getTile(tx, ty)->light = 255;
        level->makeSoundEvent = [this](const std::string& name, sf::Vector2f, std::uint8_t) {
            sounds.push_back(name);
            return std::shared_ptr<Entity>();
        };
    }
    // A ranger whose top-left corner is at (px, py); its dog is made at its centre. The dog is given enough life
    // to outlast the fights of a test and a bite of 6.
    std::shared_ptr<Player> ranger(float px, float py)
    {
        std::shared_ptr<Player> player = createPlayer(level.get(), px, py, CLASS_RANGER, 0, 0);
        player->controlsLocked = false;
        player->spawnLock = false;
        players.push_back(player);
        dog = player->petDog;
        EXPECT_TRUE(dog) << "a ranger brings a dog";
        if (dog) {
            dog->hp = dog->maxHp = 500.f;
            dog->attackPower = 6;
        }
        return player;
    }
    // A goblin that stands still (stunned) and takes many hits.
    std::shared_ptr<Goblin> dummy(float px, float py)
    {
        std::shared_ptr<Goblin> goblin = spawn<Goblin>(EntityType::GOBLIN, px, py);
        goblin->hp = goblin->maxHp = 1000.f;
        goblin->inflictStatusEffect(STATUS_STUNNED, 100000, 1.f, nullptr);
        return goblin;
    }
    // The dog lands from the drop it is made with and returns to following.
    void land()
    {
        for (int i = 0; i < 200 && dog->state == PetDog::STATE_THROWN; ++i)
            gameStep();
        EXPECT_EQ(dog->state, PetDog::STATE_FOLLOW);
    }
    // The owner's interact action with up held: the whistle.
    void whistle(Player& player)
    {
        player.heldUp = true;
        player.interact();
        player.heldUp = false;
    }
    // Steps until the condition holds (at most n steps); whether it did.
    template <class Condition> bool stepUntil(int n, Condition condition)
    {
        for (int i = 0; i < n; ++i) {
            if (condition())
                return true;
            gameStep();
        }
        return condition();
    }
    int soundCount(const std::string& name) const
    {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
    }

    std::shared_ptr<PetDog> dog;
    std::vector<std::string> sounds;
};
