#pragma once

#include "entity/Entity.h"
#include "entity/Unit.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>

struct NetGameEvent;

// The floating number or word that rises from a unit when it is hurt or healed, when the player dodges, blocks
// or resists, when a potion's or a weapon's name is shown, and in similar moments. It drifts up, holds at full
// opacity, fades and removes itself. Numbers of the merging kinds (0 to 8) shown on the same unit in quick
// succession merge into one growing number while the level's cumulativeCombatTextDamage switch is on.
//
// On the host of a networked game a text announces itself once (a game event) on its first step, so that every
// client makes its own copy (fromGameEvent); kind 13 is never announced.
//
// Kinds and colours: 0 physical (yellow when critical, red when emphasized, else white), 1 fire, 2 cold,
// 3 electric, 4 poison, 5 acid, 6 pure, 7 heal, 8, 9, 10 and 11 potion names (long hold, slow rise), 12 scroll
// (grows in, long fade), 13 local-only texts, 14 combat words, 15, 16 weapon names (short fade), 17 and 18
// shrines (drawn larger). Kinds outside 0 to 18 are white.
class CombatText : public Entity {
public:
    static constexpr int MERGING_KINDS = 9; // kinds 0 to 8 merge
    static constexpr int LOCAL_KIND = 13; // never announced
    // What the entity factory makes (a text nobody set up yet): a white text.
    static constexpr int FACTORY_KIND = 19;
    static constexpr float MERGE_DISTANCE = 64.f;

    // Placed at (x, y) with a 7 x 6 box. level is only asked whether it is the server side of a networked game
    // (null: a local text); the caller adds the text to a level and usually sets its number.
    CombatText(float x, float y, Level* level, int kind, bool emphasized, int eventTag);

    // The combat number a unit's damage or heal routine asks for (Unit::setCombatTextMaker): made at the
    // requested point, added to the level, given the number and merged into the unit's live number.
    static std::shared_ptr<CombatText> showForUnit(
        Level& level, const Unit::CombatTextRequest& request, const std::shared_ptr<Unit>& unit);
    // A client's copy of an announced combat text (game event kinds 0 and 1), added to the level. A record that
    // names a unit merges with the unit's live number while the level's cumulativeCombatTextDamage switch is on;
    // when the unit is not known here, the first live text that the host tied to the same unit lends its unit.
    static std::shared_ptr<CombatText> fromGameEvent(Level& level, const NetGameEvent& event);

    // Shows the decimal value; for the merging kinds with a unit, merges into that unit's live number
    // (searching only while the level's cumulativeCombatTextDamage switch is on).
    void setNumber(int value, const std::shared_ptr<Entity>& unit);
    // Shows any text (a word or a name). A word of the combat-word table is shown in the player's language.
    void setText(const std::string& shown);
    const std::string& getText() const { return text; }
    // The text as it is drawn: the words of the combat-word table translated, anything else as it is.
    std::string getDisplayedText() const;
    // Ties the text to the unit; with search, merges with the first other live text of the same kind on the
    // same unit within 64 pixels: that one hurries away, and when both are numbers this one shows their sum.
    void setClusterTarget(bool search, const std::shared_ptr<Entity>& unit);
    // setClusterTarget with search and the other text's unit.
    void copyClusterTarget(const CombatText& other);
    // Follows the entity at the current offset until it dies.
    void attachTo(const std::shared_ptr<Entity>& entity);
    // Fill (and for kind 6 outline) colour from the kind, keeping alpha.
    void updateColor();

    void step() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;

    // The scale the text is drawn at (before the halving of the drawing), from its timers and mode.
    float drawScale() const;
    // The offset of the shake (zero without shake).
    sf::Vector2f shakeOffset() const;

    struct Color {
        std::uint8_t r = 255, g = 255, b = 255, a = 255;
        bool operator==(const Color&) const = default;
    };

    int eventTag;
    bool emphasized;
    bool shake;
    bool shrinkWhileFading = false;
    bool growIn = false;
    int kind;
    bool criticalHit = false;
    Color fillColor;
    Color outlineColor { 0, 0, 0, 255 };
    int alpha = 255;
    int holdTime = 20;
    int holdLeft = 20;
    int fadeTime = 30;
    int fadeLeft = 30;
    bool merged = false;
    bool sendEvent = false;
    bool grown = false;
    std::weak_ptr<Entity> attachTarget;
    sf::Vector2f attachOffset;
    std::weak_ptr<Entity> clusterTarget;
    std::int32_t clusterTargetNetId = -1;
    float jitter = 0.f;

    static constexpr unsigned CHARACTER_SIZE = 16;
    static constexpr float OUTLINE_THICKNESS = 2.f;

private:
    // The shown string (a number in decimal, or a word or name).
    std::string text;
};
