#pragma once

#include "entity/Entity.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class FireStick;
class Sprite;

// A small emitter that turns slowly and, every third step, makes each of its one to four fire sticks shoot a
// fireball outward in the stick's own direction: the sticks sweep around it like the arms of a wheel of fire.
// Every peer makes its own sticks; the emitter's turn and stick count come from the host.
class FireSpinner : public Entity {
public:
    // The sticks a spinner can hold: the editor offers one to four, and room files and the network are held to it.
    static constexpr std::int32_t MAX_FIRE_STICKS = 4;

    FireSpinner(float x, float y);
    ~FireSpinner() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override { step(); }
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    bool ignoresCollisionWith(const std::shared_ptr<Entity>&) override { return true; }
    void applyForce(float, float) override { }
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }

    // Sets the stick count, held to 1 to MAX_FIRE_STICKS.
    void setNumFireSticks(std::int32_t count);
    // Turns the emitter and lets the sticks shoot when the volley is due.
    void spin();

    std::int32_t emitDelay = 0;
    std::int32_t numFireSticks = MAX_FIRE_STICKS;
    bool rotateClockwise = false;
    // The emitter's turn in degrees.
    float rotation = 0.f;
    std::vector<std::shared_ptr<FireStick>> fireSticks;

private:
    void dropSticks();

    std::unique_ptr<Sprite> emitterSprite;
};

// One fireball of a fire stick.
struct FireStickFlame {
    sf::Vector2f position;
    sf::Vector2f velocity;
    std::int32_t life = 15;
    std::shared_ptr<Sprite> sprite;
};

// One arm of a fire spinner: the fireballs it has shot, which fly 60 pixels and burn the units they touch once
// they are three steps old. Its box is the bounding box of its flames.
class FireStick : public Entity {
public:
    // Flames at least this old (their life at or below FLAME_HARMLESS_LIFE) burn.
    static constexpr std::int32_t FLAME_LIFE = 15;
    static constexpr std::int32_t FLAME_HARMLESS_LIFE = 12;

    FireStick();
    ~FireStick() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override { }
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void applyForce(float, float) override { }

    void addFireball(sf::Vector2f position, sf::Vector2f velocity);
    void updateBounds();

    std::vector<FireStickFlame> flames;
};
