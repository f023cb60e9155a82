#pragma once

#include "items/ItemTooltip.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <string>

class TFont;

namespace sf {
class RenderTarget;
}

// The skill kinds, 0 to 29; 16 names no kind.
using SkillType = std::uint8_t;

// One castable skill or spell and its owner's state of it: the kind's name, description, icon, charge tier and
// timings, and the charges, cooldown and level of this copy. Players hold a list of them, a spell book holds the
// one it teaches. The table of the kinds lives in Skill.cpp.
class Skill {
public:
    static constexpr SkillType DASH = 0;
    static constexpr SkillType FIRE_SHIELD = 1;
    static constexpr SkillType BLINK = 2;
    static constexpr SkillType ICEBALL = 3;
    static constexpr SkillType FIREBALL = 4;
    static constexpr SkillType LIGHTNING = 5;
    static constexpr SkillType CHAIN_LIGHTNING = 6;
    static constexpr SkillType SPIRITS = 7;
    static constexpr SkillType MAGIC_MISSILE = 8;
    static constexpr SkillType SHOCKWAVE = 9;
    static constexpr SkillType ELECLANCE = 10;
    static constexpr SkillType FROST_NOVA = 11;
    static constexpr SkillType FLAME_PILLAR = 12;
    static constexpr SkillType EVIL_TRANSFORMATION = 13;
    static constexpr SkillType CHARM = 14;
    static constexpr SkillType SUMMON_MONSTER = 15;
    static constexpr SkillType PORTAL = 17;
    static constexpr SkillType CIRCLE_OF_LIGHT = 18;
    static constexpr SkillType BLUE_FIREBOLT = 19;
    static constexpr SkillType HOLY_SHIELD = 20;
    static constexpr SkillType DIVINE_WEAPON = 21;
    static constexpr SkillType THROW_BONE = 22;
    static constexpr SkillType ICE_SPIRE = 23;
    static constexpr SkillType FLARE_NOVA = 24;
    static constexpr SkillType TELEKINESIS = 25;
    static constexpr SkillType PSYCHIC_PUSH = 26;
    static constexpr SkillType CREATE_POTION = 27;
    static constexpr SkillType THROW_POTION = 28;
    static constexpr SkillType WHISTLE = 29;
    static constexpr std::int32_t KIND_COUNT = 30;

    bool selected = false; // the owner's selected skill; the owner sets and clears it
    bool controlled = false; // on the owner's quick list (its bound skills); the owner sets and clears it
    bool valid = true; // the owner may mark a skill unusable: the cast pose, cast bar and spell slot skip it
    SkillType type = 0;
    std::string name = "none"; // translated, in the language of the moment the skill was made
    std::string description = "no-desc";
    bool targeted = false; // the cast looks for a target within targetRange
    std::int32_t cooldown = 0; // steps a cast makes the skill wait (the owner may shorten it)
    std::int32_t cooldownLeft = 0; // steps still to wait; 0 when ready
    std::int32_t duration = 0; // steps the effect or entity a cast makes lasts
    std::int32_t chargeTime = 0; // steps of charging to a full-strength cast; 0 or 1 for instant skills
    std::int32_t minChargeTime = 0; // steps of charging before a release casts at all
    std::int32_t castTime = 0; // steps the caster holds its cast pose after the release
    Sprite icon; // "affinities/skills.png", 16 x 16 cells; shows the kind's cell, origin at its top-left corner
    Sprite frameSprite; // "gui/menu_spells_bg.png", 20 x 20; frame 1 selected, frame 0 controlled
    ItemTooltip textPanel; // the name, the level line and the description, wrapped at 135 pixels
    float targetRange = 32.f; // pixels
    std::int32_t tier = -1; // charge tier -1 to 5
    std::int32_t maxCharges = -1; // the charge limit before the INT bonus; -1 is unlimited
    std::int32_t charges = 0;
    TFont* chargeFont = nullptr; // fetched on the first draw of the count, not owned
    std::uint32_t level = 0; // 0-based; shown as level + 1
    std::int32_t minDamage = 0; // added to the caster's INT-scaled damage
    std::int32_t maxDamage = 0;
    bool rodCastable = true; // a fully charged rod attack may release it

    // Fills the table of skill names in the language of the moment; once at start-up, before any skill is made.
    static void initSkillStringIdentifiers();

    // A skill of the kind at level 0, with full charges and no cooldown. A kind without a name (16, above 29, or
    // made before the names were filled) is "UNKNOWN SKILL".
    explicit Skill(SkillType skillType = DASH);
    // A copy with the same state (a sprite copy keeps its frame, the text panel its lines).
    Skill(const Skill& other) = default;
    Skill& operator=(const Skill&) = delete;
    virtual ~Skill() = default;

    // The charge limit for the caster's INT and its "Meditation" and "Preparation" perks: 4 for Circle of Light;
    // tiers 1 to 4 add a share of INT (1.5, 0.7, 0.3, 0.1 a point, single precision, truncated) and the perk
    // bonus of the tier (Preparation's when it has both); any other tier keeps maxCharges.
    std::int32_t computeMaxCharges(std::int32_t intelligence, bool meditation, bool preparation) const;
    // The charges a rise of one level adds to charges and maxCharges: 5, 3, 2, 1 for tiers 1 to 4, else 0.
    static std::int32_t chargesPerLevel(std::int32_t tier);
    // "Book of <name>": the spell book that teaches the skill.
    std::string getSkillBookName() const;
    // Rebuilds textPanel: the name, "Level: n" for tiers 0 and up, the description. Holders call it after
    // changing the level.
    void updateLevelText();
    // After a change of language (and initSkillStringIdentifiers): the name, the description and the text panel
    // in the new language.
    void refreshTexts();
    // Draws the icon with its top-left corner at (x, y). Decorated adds the selection frame and the charge count;
    // bright draws the icon at full colour without frame and count. Alpha 0 to 255.
    void draw(sf::RenderTarget& target, float x, float y, float alpha, bool decorated, bool bright);
    // The colour of the charge count over an icon of this colour: red (green and blue at a fifth) when the skill
    // has a limit and no charge left.
    sf::Color chargeCountColour(sf::Color iconColour) const;
};
