#pragma once

#include "entity/DamageInfo.h"

#include <cstdint>
#include <memory>
#include <string>

class Entity;
class Level;
struct EntityState;
class Monster;
class Sprite;
class SpriteEntityInterface;
class Unit;
namespace sf {
class Color;
class RenderTarget;
}

// What every creature of the monsters folder does the same way: contact damage, the reaction to a landed hit,
// placing and glowing its sprite, sliding off a body it stands on, sheets whose frame count is left to the image,
// and the packing of its replicated state into the flag words.
namespace creature {

// Steps a victim of contact damage is spared before the same creature hits it again, unless a kind says otherwise.
constexpr int CONTACT_COOLDOWN = 30;
// Value a counter takes on a client when its running bit turns on (it lasts until the bit clears).
constexpr std::int32_t RUNNING_COUNTER_ON = 45887;

// ---- Hits on the network ----
// Whether `self` deals its hits to `other` on this machine. The authority (a local game, the server) hits every
// unit; a client's copy of a creature hits only the player that client controls, whose client is the authority over
// it and reports the hit to the server. (The server's own hit on a client's player only asks whether it could land.)
bool dealsHitsTo(const Entity& self, const Entity& other);
// Lands one hit of `self` on the victim: the victim's hurt on the authority; on a client's copy the prediction that
// hurts only the client's own player (Unit::hurtOrPredict). The victim's answer.
int landHit(const Entity& self, Unit& victim, DamageInfo& info);

// ---- Contact damage ----
// A contact hit of `self` on `other`: nothing while self is held by telekinesis, is dead or frozen or has no level,
// nor on a client-side copy unless other is that client's own player; nothing unless other is a unit of another
// team; a creature with a master hurts only targetable units; nothing while other is in self's hit cool-downs.
// Otherwise other is put into the cool-downs for `cooldown` steps and gets a DamageInfo {damage, type, not critical,
// source = self, no instigator} through landHit. The victim's answer (1 a hit, 2 a hit for no damage), or 0 when no
// hit was made.
int contactHit(Monster& self, Entity& other, int damage, int cooldown = CONTACT_COOLDOWN,
    DamageType type = DamageType::PHYSICAL);

// ---- Hits taken ----
// The unit's hurt as a creature takes it: Unit::hurt, and when this hit is the one that kills, the kill
// (onDeath(false)). Unit::hurt's answer; `killed`, when given, tells whether this hit killed.
int takeHurt(Monster& self, DamageInfo& info, bool* killed = nullptr);
// The authority's sound at the body's centre, heard on every peer (nothing on a client's copy or without a level).
void playAtCentre(const Entity& self, const char* sound);
// A replicated burst of `count` particles of `particleKind` over the body. It needs a level; the authority makes it.
void addBurst(Entity& self, int particleKind, int count);
// The authority's show of a landed hit (nothing on a client's copy or without a level): at the body's centre the
// `deathSound` for a hit that left it dead, else the `hurtSound` for one of more than 1 damage (either may be null),
// then a burst of one particle a point of damage up to 5, 10 more when it is dead.
void showHurt(Monster& self, const DamageInfo& info, const char* hurtSound, const char* deathSound);
// What a creature does once its hurt landed (the unit's hurt answered 1; Monster::hurt has already run the death):
// a dead body goes to draw depth 1, behind the living; the hurt toggle flips; on the authority with a level, a
// particle burst of `particleCount` particles of `particleKind` over the body and, when `hurtSound` is given, the
// sound at the body's centre, both replicated.
void onHitLanded(Monster& self, int particleKind, int particleCount, const char* hurtSound);
// The hurt of a creature that shakes when hit: showHurt, then `shakeTimer` set to `shakeSteps` and the hurt toggle
// flipped (the client's copy follows both through the state).
void showShaken(Monster& self, const DamageInfo& info, const char* hurtSound, const char* deathSound,
    std::int32_t& shakeTimer, std::int32_t shakeSteps, bool& hurtToggle);
// A body that stops touching others (a dead one): no entity contacts, no part in pushing.
void stopTouching(Entity& self);
// A dead body that lies in front of the living (draw depth -20) and no longer touches others (stopTouching).
void lieDead(Entity& self);

// ---- Drawing ----
// The sideways shake of a shaken body's sprite: a random offset in -1..1 while `shakeTimer` runs (one draw of the
// process-wide generator), else 0.
float shakeOffset(std::int32_t shakeTimer);
// Stands the sprite on the bottom of the body's box: its anchor at the body's centre x plus `shiftX`, and half its
// frame height (whole pixels) times `scaleY` above the bottom.
void standOnBottom(Sprite& sprite, const Unit& body, float shiftX, float scaleY = 1.f);
// Moves the sheet on one tick: paused while `frozen` or `held`, advanced unless frozen.
void runSheet(Sprite& sprite, bool frozen, bool held = false);
// Shows a sprite the way most creatures colour theirs: mirrored when `flipped` (sheets face right), white, at the
// body's `brightness` (held to 0..1) as its alpha.
void showLit(Sprite& sprite, bool flipped, float brightness);
// Places the current sprite the way every creature does: mirrored while the body faces left (sheets face right;
// `sheetFacesLeft` turns that round), paused while it is frozen, white with alpha int(alpha x 255), advanced one
// tick, and its anchor on the body's centre less the sprite's draw offset (x plus the offset when mirrored).
void placeSprite(Sprite& sprite, const Unit& body, float alpha, bool sheetFacesLeft = false);
// The sheet of a body on its feet: on the ground `stand` while it moves less than 0.1 px a step, else `walk`; in
// the air `jump`, at frame 0 rising faster than 1.7 px a step, 1 rising slower (or still), 2 falling up to 1.7 px a
// step, 3 falling faster.
Sprite* onFootSprite(const Unit& body, Sprite* stand, Sprite* walk, Sprite* jump);
// The sprite drawn again `times` over, additively, in `colour` at `alpha` (a flash, a glow); its own colour is restored
// afterwards.
void drawAdded(Sprite& sprite, sf::RenderTarget& target, const sf::Color& colour, std::uint8_t alpha, int times = 1);
// A champion's glow: the sprite drawn a second time, additively, in `colour` with alpha
// int((sin(0.1 x step) + 1) x k x light), held to 0..255. The sprite's own colour is restored afterwards.
void drawChampionGlow(
    Sprite& sprite, sf::RenderTarget& target, const sf::Color& colour, float k, std::int64_t step, float light);
// The glow's alpha alone (the rule above).
std::uint8_t championGlowAlpha(float k, std::int64_t step, float light);

// ---- Stat blocks ----
// Hit points a summoner added on top of a creature's stat block stay when the block is worked out again (joining the
// level, taking the master). Before the block: the points above the maximum it gave last time (`blockHp`, 0 before it
// ran), none the first time.
float hpAboveBlock(const Unit& self, float blockHp);
// After the block: its maximum is remembered in `blockHp` and the added points go back on top (hp and maxHp).
void closeBlock(Unit& self, float& blockHp, float added);

// ---- Collisions ----
// Standing on another body: when other is a hurtable unit that takes part in pushing (solid) and its top lies below
// self's bottom less one pixel, self's x moves by -0.2 x (other's centre x - self's centre x), so self slides off it.
void slideOffUnitBelow(Entity& self, const Entity& other);

// ---- Wandering ----
// Whether a creature can stand on the tile (column, row): a solid tile or a one-way platform inside the level's grid.
// Outside the grid, or without a level, there is no floor.
bool floorAt(const Level* level, int column, int row);
// In the credits' parade (creditsMode) a creature walks to the right at 1.5 px a step, whatever it was doing.
void walkInCredits(Unit& self);
// Whether the ground ends ahead of the leading bottom corner (the left one when facing left): neither a solid tile
// under it nor a one-way platform just below.
bool groundEndsAhead(const Unit& self);
// One step of an idle stroll: stand (70-129 steps), look about (20-29, facing chosen anew), walk (70-99) at 0.19 px a
// step, turning at a wall (the walk 30 steps shorter) and at a ledge when on dry ground (stopped). The walk sheet
// plays at 8 steps a frame.
void stroll(Unit& self, std::int32_t& phase, std::int32_t& timer, Sprite* walkSprite);

// ---- Sheets ----
// Gives a sprite whose frame count is left to its sheet (-1) its real count before anything times itself by it:
// from the sheet's decoded image when the resources hold it, else as a one-row sheet of `fallbackFrames` (the count
// the game's art has), so that animations end the same way without a graphics context. A sprite whose count is
// known is left alone. The frame count afterwards.
int fitSheet(Sprite& sprite, int fallbackFrames);

// Makes the sheets of one creature. Every sheet belongs to the creature (so it takes the creature's palette) and,
// unless the call gives its own, has the frame size and draw offset given here. A frame count of -1 leaves the count
// to the image, `fallbackFrames` when the image is not at hand (fitSheet).
class SheetMaker {
public:
    SheetMaker(Entity& owner, int frameWidth, int frameHeight, float offsetX = 0.f, float offsetY = 0.f);

    std::unique_ptr<Sprite> operator()(
        const std::string& file, int frames, int ticks, bool loops, int fallbackFrames) const;
    // A sheet with its own frame size and draw offset; `mask` lets it draw as a silhouette mask.
    std::unique_ptr<Sprite> sized(const std::string& file, int frameWidth, int frameHeight, int frames, int ticks,
        float offsetX, float offsetY, bool loops, int fallbackFrames, bool mask = false) const;

private:
    std::weak_ptr<SpriteEntityInterface> owner;
    int frameWidth;
    int frameHeight;
    float offsetX;
    float offsetY;
};

// ---- Reports ----
// Whether the cause (a message and the value it names, such as an unknown move and its number) is reported for the
// first time on this thread. A fault that would show every step (a path node of a move the walker does not know) is
// logged once per cause instead of flooding the log.
bool firstReport(const char* message, std::int64_t value);

// ---- Replicated state ----
// Whether a client's copy takes a state received from the server (acceptsState: the refusal is logged once, `logged`
// remembers it). The first state it takes also builds its stats and sheets (initSprites), which a copy made on a
// client waits for.
bool takesState(Monster& copy, const EntityState& state, const char* logName, bool& logged);

// Packs booleans into a flag word from bit 0 upwards, one running bit per counter (set while it is above 0), and
// small counters as whole bytes (byte 0..3, the value held to 0..255). Bits and bytes may share a word as long as
// the bits stay below the lowest byte used.
class FlagWriter {
public:
    explicit FlagWriter(std::uint32_t& word)
        : word(word)
    {
    }
    FlagWriter& bit(bool value);
    // The body's stance, the bits most kinds send first: dead, on the ground, facing left.
    FlagWriter& stance(const Unit& body);
    FlagWriter& running(std::int32_t counter) { return bit(counter > 0); }
    FlagWriter& byte(int index, std::int32_t value);

private:
    std::uint32_t& word;
    int next = 0;
};

// Reads a word written by FlagWriter in the same order.
class FlagReader {
public:
    explicit FlagReader(std::uint32_t word)
        : word(word)
    {
    }
    bool bit();
    // The stance FlagWriter::stance wrote, into the body: dead, on the ground, facing left.
    void stance(Unit& body);
    // A running counter: `onValue` when the bit is set and the counter is 0, kept while the bit stays set and the
    // counter is above 0, 0 when the bit is clear.
    void running(std::int32_t& counter, std::int32_t onValue = RUNNING_COUNTER_ON);
    std::int32_t byte(int index) const;

private:
    std::uint32_t word;
    int next = 0;
};

} // namespace creature
