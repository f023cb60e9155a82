/*
 * Runs a weapon through its life: made from a script and properties, placed in a level, swung or
 * thrown, and let go. Each step counts down the timers, updates aim, picture and trail, and then
 * switches entity collisions on while the weapon is attacking or thrown. doCollision filters the
 * entities it is given and passes the first overlap with a swept shape to applyHit. The keyframe,
 * charge and flight fields are the shared state that stepping, hitting and drawing all read. A
 * null script or null properties is a normal state that the getters answer for.
 */
#include "combat/Weapon.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/SpareVectors.h"
#include "combat/Projectile.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A thrown weapon can be caught by its player once it has flown this many steps.
constexpr int CATCHABLE_FLIGHT_STEPS = 15;

// The cast has no runtime check, so it rests on the type tag tested first. Null and other kinds of
// unit give null.
std::shared_ptr<Player> asPlayer(const std::shared_ptr<Unit>& unit)
{
    if (!unit || unit->type != EntityType::PLAYER)
        return nullptr;
    return std::static_pointer_cast<Player>(unit);
}

std::uint8_t toByte(float value)
{
    // Clamped before the cast, because converting a float outside the byte's range is undefined.
    // 300 gives 255, and 127.5 drops its fraction to 127.
    return static_cast<std::uint8_t>(std::clamp(value, 0.f, 255.f));
}

// A copy of the sprite drawn additively in the colour, moved by the offset.
void drawAdditiveCopy(sf::RenderTarget& target, const Sprite& sprite, sf::Vector2f offset, sf::Color colour)
{
    // Working on a copy leaves the position, colour and alpha of the real sprite as they were.
    Sprite copy(sprite);
    copy.setPosition(sprite.getPosition() + offset);
    copy.setColor(colour.r, colour.g, colour.b);
    copy.setAlpha(colour.a);
    copy.draw(target, sf::RenderStates(sf::BlendAdd));
}

} // namespace

Weapon::Weapon(const std::string& attackScriptName, const std::string& weaponName)
    : Entity(0.f, EntityType::WEAPON, 0.f, 1.f, 1.f)
{
    // Not replicated on its own: a copy of its wielder replays its swings on each client, and every machine
    // steps its own weapons.
    collidesWithTiles = false;
    // Off until step finds the weapon attacking or thrown.
    collidesWithEntities = false;
    team = 2;
    // Hazards, spells and shrines pass over a weapon.
    invulnerable = true;
    // The targets a swing attaches take the list storage an earlier weapon left.
    SpareVectors<std::shared_ptr<Entity>>::take(children);

    // The script and the properties must be set before the flags and the damage range below are
    // read from them; without properties the flags are 0.
    setAttackScript(attackScriptName);
    setWeaponProperties(weaponName);
    const std::uint16_t flags = getTypeFlags();
    // Close combat wins if both flags are set. A weapon with neither keeps the default charge
    // limit.
    if ((flags & FLAG_CLOSE_COMBAT) != 0)
        maxChargeTicks = 50;
    else if ((flags & FLAG_ROD) != 0)
        maxChargeTicks = 60;
    if (attackScript) {
        const AttackScriptDatabase::DamageRange range
            = AttackScriptDatabase::shapeDamageRange(*attackScript, weaponProperties.get());
        damageMin = range.min;
        damageMax = range.max;
    }
}

// The fields are listed by hand, so a new Weapon field must be added here too, or the copy
// silently starts with its default.
Weapon::Weapon(const Weapon& other)
    : Entity(other)
    , attributes(other.attributes)
    , itemType(other.itemType)
    , damageMin(other.damageMin)
    , damageMax(other.damageMax)
    , damageFactor(other.damageFactor)
    , damageMultiplier(other.damageMultiplier)
    , speedBonus(other.speedBonus)
    , reach(other.reach)
    , bonusDamage(other.bonusDamage)
    , bonusDamageMin(other.bonusDamageMin)
    , bonusDamageMax(other.bonusDamageMax)
    , bonusMinFlag(other.bonusMinFlag)
    , bonusMaxFlag(other.bonusMaxFlag)
    , critical(other.critical)
    , backstabStage(other.backstabStage)
    , swingPower(other.swingPower)
    , burnBuildup(other.burnBuildup)
    , freezeBuildup(other.freezeBuildup)
    , shockBuildup(other.shockBuildup)
    , charges(other.charges)
    , wandPower(other.wandPower)
    , rodShotOnHit(other.rodShotOnHit)
    , rodReleased(other.rodReleased)
    , cursed(other.cursed)
    , godCursed(other.godCursed)
    , empowerProjectiles(other.empowerProjectiles)
    , clone(other.clone)
    , facingLeft(other.facingLeft)
    , gripOffset(other.gripOffset)
    , aimAngle(other.aimAngle)
    , targetAimAngle(other.targetAimAngle)
    , aimVelocity(other.aimVelocity)
    , aiming(other.aiming)
    , aimUp(other.aimUp)
    , aimDown(other.aimDown)
    , aimShake(other.aimShake)
    , aimArmRaised(other.aimArmRaised)
    , emitsLight(other.emitsLight)
    , attacking(other.attacking)
    , currentKeyframe(other.currentKeyframe)
    , swingFrame(other.swingFrame)
    , swingDuration(other.swingDuration)
    , keyframeFramesLeft(other.keyframeFramesLeft)
    , charging(other.charging)
    , chargeKeyframe(other.chargeKeyframe)
    , chargeTicks(other.chargeTicks)
    , maxChargeTicks(other.maxChargeTicks)
    , chargeFlashTimer(other.chargeFlashTimer)
    , canCharge(other.canCharge)
    , cancelCountdown(other.cancelCountdown)
    , hitShakeTimer(other.hitShakeTimer)
    , pogo(other.pogo)
    , pogoSoundPlayed(other.pogoSoundPlayed)
    , reloaded(other.reloaded)
    , projectileLoaded(other.projectileLoaded)
    , threwProjectile(other.threwProjectile)
    , cuesEnabled(other.cuesEnabled)
    , hitLanded(other.hitLanded)
    , hitLandedEvent(other.hitLandedEvent)
    , walkChargeBonus(other.walkChargeBonus)
    , inflictSlow(other.inflictSlow)
    , inflictFairyFire(other.inflictFairyFire)
    , inflictCorruptedFairyFire(other.inflictCorruptedFairyFire)
    , monsterDamageDealt(other.monsterDamageDealt)
    , bossDamageDealt(other.bossDamageDealt)
    , throwRequested(other.throwRequested)
    , thrown(other.thrown)
    , clearHitsOnReturn(other.clearHitsOnReturn)
    , thrownKeepsHitting(other.thrownKeepsHitting)
    , thrownFlightSteps(other.thrownFlightSteps)
    , flingOnCancel(other.flingOnCancel)
    , keepsValue(other.keepsValue)
    , carriedValue(other.carriedValue)
    , showsArm(other.showsArm)
{
    // The script and properties are looked up again by name, so the copy gets what the database
    // holds under that name now.
    if (other.attackScript)
        setAttackScript(other.attackScript->name);
    if (other.weaponProperties)
        setWeaponProperties(other.weaponProperties->name);
    // The wielder's weapon list takes weak references to shared weapons: the copy joins it once it is shared
    // (the clone's maker calls setParent after make_shared); here the wielder is taken and the copy placed on it.
    parent = other.parent;
    // Comes last, once the script and the parent it is placed on are both set.
    if (parent)
        resetScriptOrigin();
}

Weapon::~Weapon()
{
    // The lists' storage stays for the next weapon (one is made for every press of the attack button).
    fitShapes(worldShapes, 0);
    fitShapes(previousShapes, 0);
    fitShapes(sweptShapes, 0);
    // The lists are handed over only after fitShapes has emptied them, so that each shape's own
    // vertex storage has already been given back.
    SpareVectors<AttackShape>::give(worldShapes);
    SpareVectors<AttackShape>::give(previousShapes);
    SpareVectors<AttackShape>::give(sweptShapes);
    SpareVectors<std::shared_ptr<Entity>>::give(children);
}

// Resizes a shape list while recycling the vertex storage inside it. Going from 5 shapes to 3
// gives back the storage of shapes 3 and 4 before resize destroys them; going from 3 to 5 takes
// storage for the two new ones.
void Weapon::fitShapes(std::vector<AttackShape>& list, std::size_t n)
{
    for (std::size_t i = n; i < list.size(); ++i)
        SpareVectors<sf::Vector2f>::give(list[i].vertices);
    if (n > list.size())
        SpareVectors<AttackShape>::take(list);
    // Marks where the new shapes begin, so that shapes already in the list keep their vertices.
    const std::size_t before = list.size();
    list.resize(n);
    for (std::size_t i = before; i < n; ++i)
        SpareVectors<sf::Vector2f>::take(list[i].vertices);
}

// An unknown name leaves the weapon with no script, which the other methods check for.
void Weapon::setAttackScript(const std::string& name)
{
    // The new script is looked up before the old one is let go: the name may be the old script's own.
    std::shared_ptr<const AttackScript> script
        = AttackScriptDatabase::attackScriptExists(name) ? AttackScriptDatabase::getSharedAttackScript(name) : nullptr;
    attackScript = std::move(script);
    if (!attackScript)
        return;
    // The first charge keyframe wins: with keyframes 2 and 4 both marked, chargeKeyframe becomes
    // 2.
    for (std::size_t k = 0; k < attackScript->keyframes.size(); ++k) {
        if (attackScript->keyframes[k].isChargeFrame) {
            chargeKeyframe = static_cast<int>(k);
            break;
        }
    }
}

void Weapon::setWeaponProperties(const std::string& name)
{
    // The old properties are let go first, so the name passed in must not be a reference into
    // them. An empty or unknown name leaves none.
    weaponProperties.reset();
    if (!name.empty() && AttackScriptDatabase::weaponExists(name))
        weaponProperties = AttackScriptDatabase::getSharedWeaponProperties(name);
}

void Weapon::setAttributes(const std::vector<ItemAttribute>& itemAttributes)
{
    attributes = itemAttributes;
}

// Returns the first attribute of the type, or null. The pointer leads into the weapon's own list,
// so it must not be kept across setAttributes.
const ItemAttribute* Weapon::getAttribute(std::int32_t attributeType) const
{
    for (const ItemAttribute& attribute : attributes)
        if (attribute.type == attributeType)
            return &attribute;
    return nullptr;
}

void Weapon::setClone()
{
    if (isServerSide || isClientSide) {
        LOG_SIDE(isServerSide, isClientSide) << "Weapon::setClone";
    }
    clone = true;
}

const std::string& Weapon::getAttackScriptName() const
{
    // Gives the returned reference something lasting to refer to when there is no script.
    static const std::string none;
    return attackScript ? attackScript->name : none;
}

std::uint16_t Weapon::getTypeFlags() const
{
    return weaponProperties ? weaponProperties->typeFlags : 0;
}

// Returns -1 when there is no script or the keyframe lies beyond its end.
int Weapon::getKeyframeSpriteFrame() const
{
    if (!attackScript || currentKeyframe >= attackScript->keyframes.size())
        return -1;
    return attackScript->keyframes[currentKeyframe].weilderSpriteFrame;
}

// The index is stored without a range check, so code that uses it to read a keyframe has to check
// it against the script.
void Weapon::setCurrentKeyframe(std::uint8_t keyframe)
{
    currentKeyframe = keyframe;
    keyframeFramesLeft = 999;
}

std::size_t Weapon::getKeyframeCount() const
{
    return attackScript ? attackScript->keyframes.size() : 0;
}

// Counts hits, not targets: one entity hit three times and another hit once give 4.
int Weapon::getHitCount() const
{
    int count = 0;
    for (const auto& [entity, hits] : hitEntities)
        count += hits;
    return count;
}

// Leaves out the dead and anything that is not a unit; the isUnit test is what makes the static
// cast valid.
std::vector<std::shared_ptr<Unit>> Weapon::getHitUnits() const
{
    std::vector<std::shared_ptr<Unit>> units;
    for (const auto& [entity, hits] : hitEntities)
        if (entity && entity->isUnit && !entity->dead)
            units.push_back(std::static_pointer_cast<Unit>(entity));
    return units;
}

// Reading the event clears it, so one caller sees it once. A second reader in the same step would
// get false.
bool Weapon::takeHitLandedEvent()
{
    const bool value = hitLandedEvent;
    hitLandedEvent = false;
    return value;
}

// A weapon without a script does not count as melee.
bool Weapon::isMeleeScript() const
{
    return attackScript && !attackScript->useAimOrigin;
}

void Weapon::scheduleCancel()
{
    // A call while a cancel is pending changes nothing, so further hits cannot push it back. From
    // 13, the thirteenth step reaches 0 and calls cancelAttack.
    if (cancelCountdown == 0) {
        cancelCountdown = 13;
        hitShakeTimer = 6;
    }
}

// Hits are credited to the wielder, so this is null for a weapon that has none.
std::shared_ptr<Entity> Weapon::getHitInstigator() const
{
    return parent;
}

void Weapon::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel != nullptr) {
        // Without a loaded sheet the weapon has no sprite, which is why step and draw test for
        // one.
        if (weaponProperties && !weaponProperties->spriteSheetName.empty()
            && ResourceManager::getTexture(weaponProperties->spriteSheetName) != nullptr) {
            const WeaponProperties& p = *weaponProperties;
            std::weak_ptr<SpriteEntityInterface> owner;
            // The lock gives null if no shared pointer holds the weapon yet; the sprite is then
            // made with an empty owner.
            if (const std::shared_ptr<Entity> self = weak_from_this().lock())
                owner = std::static_pointer_cast<SpriteEntityInterface>(self);
            // A weapon taken up again remakes its picture where it is: its sheet's name keeps its memory.
            if (sprite)
                sprite->remake(p.spriteSheetName, p.spriteWidth, p.spriteHeight, -1, 0, 0.f, 0.f, false, false, owner);
            else
                sprite = std::make_unique<Sprite>(
                    p.spriteSheetName, p.spriteWidth, p.spriteHeight, -1, 0, 0.f, 0.f, false, false, owner);
            sprite->setFrame(p.spriteFrame);
            // The image is one cell of the sheet: the swing's animation ticks never move it to another.
            sprite->setPaused(true);
            // The anchor is a fraction of the cell: a width of 32 and an anchor of 0.25 put the
            // origin at 8.
            sprite->setOrigin(static_cast<float>(p.spriteWidth) * p.spriteAnchor.x,
                static_cast<float>(p.spriteHeight) * p.spriteAnchor.y);
        } else {
            sprite.reset();
        }
        if (currProjectile)
            currProjectile->setLevel(newLevel);
    } else {
        // Leaving the level drops the links to other entities. hitEntities holds shared pointers,
        // so keeping it filled would keep past targets alive.
        setParent(nullptr);
        dropHeldProjectile();
        hitEntities.clear();
    }
    // Cleared on entering a level as well as on leaving one.
    hitCooldowns.clear();
}

void Weapon::step()
{
    // Counted before the frozen test, so a pending cancel still runs out while the wielder is
    // frozen.
    if (cancelCountdown != 0) {
        --cancelCountdown;
        if (cancelCountdown == 0)
            cancelAttack();
    }
    if (parent && parent->frozen) {
        // The rest of the step is skipped, so collidesWithEntities keeps its last value. That is
        // why doCollision tests for a frozen wielder itself.
        cancelAttack();
        return;
    }
    if (chargeFlashTimer != 0)
        --chargeFlashTimer;
    updateAim();
    depth = attacking ? 6 : 1;

    const std::shared_ptr<Player> player = asPlayer(parent);
    // Only a falling player bounces (y grows downwards). A pending cancel blocks it, so one swing
    // does not bounce again while it is ending.
    if (pogo && attacking && cancelCountdown == 0 && player && level != nullptr && player->vy > 0.f) {
        // Finds the tile under the middle of the weapon's bottom edge. With x 40 and width 16 the
        // middle is 48, which is column 3. floor keeps negative positions right: -1 falls in
        // column -1, where a plain cast would give 0.
        const int tx = static_cast<int>(std::floor((x + width / 2.f) / 16.f));
        const int ty = static_cast<int>(std::floor((y + height) / 16.f));
        if (level->isTileSolid(tx, ty)) {
            // False in local play and on the client that controls this player, which bounce for
            // themselves. True on the server and for other players' copies on a client.
            const bool networkedCopy = (isClientSide || isServerSide) && !(isClientSide && player->locallyControlled);
            if (networkedCopy) {
                if (!pogoSoundPlayed) {
                    // This branch neither cancels the swing nor changes vy, so the test above can
                    // pass again on the next step; the flag keeps the sound from being sent each
                    // time.
                    pogoSoundPlayed = true;
                    std::shared_ptr<Entity> event
                        = makeSoundNetEvent("player/blade_hit1.wav", getCenter(), player->playerIndex);
                    level->addEntity(event);
                }
            } else {
                ResourceManager::playSoundAt("player/blade_hit1.wav", getCenterX(), getCenterY());
                scheduleCancel();
                // The stronger bounce of the pogo ability is the player's; without it the bounce is -2.
                player->vy = -2.f;
            }
        }
    }

    emitsLight = burnBuildup > 0.f || shockBuildup > 0.f;
    updateSprite();
    if (hitShakeTimer != 0)
        --hitShakeTimer;
    if ((attacking || thrown) && sprite)
        sprite->animate();
    // The trail goes on fading after the swing (or once the wielder has switched to a script without one): a
    // trail left as it was would hang in the air until the next swing of a trail script.
    updateAfterImages();
    // Set at the end, so that it follows any change made to the attack earlier in this step.
    collidesWithEntities = attacking || thrown;
}

EntityState& Weapon::getEntityState()
{
    return entityState;
}

// The tests run from cheap to costly, and their order matters: a catch is looked for before the
// tests that would turn the wielder away.
void Weapon::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || (parent && parent->frozen))
        return;
    // Monsters' weapons leave the shopkeeper alone unless it has turned on the players.
    if (team == 1 && other->type == EntityType::SHOP_KEEPER && other->team != 1)
        return;
    // Must come before the team test, as a wielder on the weapon's own team would be dismissed
    // there. It also comes before the flail test, so a thrown flail can be caught.
    if (thrown && thrownFlightSteps > CATCHABLE_FLIGHT_STEPS && parent && other == parent
        && parent->type == EntityType::PLAYER) {
        catchThrown();
        return;
    }
    if ((getTypeFlags() & FLAG_FLAIL) != 0)
        return;
    // Skips allies, targets this attack has already hit and targets still on a cooldown.
    if (other->team == team || hitEntities.count(other) != 0 || hitCooldowns.count(other) != 0)
        return;
    // From flight step 16, the first on which a player can catch it, a thrown weapon stops hitting
    // unless thrownKeepsHitting is set.
    if (thrown && thrownFlightSteps >= 16 && !thrownKeepsHitting)
        return;
    if (!attackScript) {
        LOG(L_ERROR) << "Weapon::doCollision"
                     << ": All Weapons must have an AttackScript!";
        return;
    }
    for (std::size_t i = 0; i < sweptShapes.size(); ++i) {
        AttackShape& swept = sweptShapes[i];
        if (!swept.enabled || !other->intersectsPolygon(swept.vertices))
            continue;
        // The facing is the fallback direction, used when there is no matching earlier shape or
        // the shape has hardly moved.
        sf::Vector2f direction(facingLeft ? -1.f : 1.f, 0.f);
        if (i < worldShapes.size() && i < previousShapes.size()) {
            // The hit follows the shape's motion. A centroid going from (10, 10) to (13, 14) moved
            // by (3, 4), length 5, so the direction is (0.6, 0.8). The length test below avoids
            // dividing by zero.
            const sf::Vector2f moved = worldShapes[i].centroid() - previousShapes[i].centroid();
            const float length = std::sqrt(moved.x * moved.x + moved.y * moved.y);
            if (length >= 1e-9f)
                direction = moved / length;
        }
        std::shared_ptr<Entity> target = other;
        applyHit(swept, target, direction);
        // One call lands at most one hit, and the first enabled shape that overlaps decides it, so
        // the order of the shapes matters.
        return;
    }
}

void Weapon::draw(sf::RenderTarget& target)
{
    // Drawn before the early return, so the trail can still be seen fading once the swing is over.
    for (Sprite& image : afterImages)
        image.draw(target);
    if (!attacking && !thrown)
        return;
    if (attackScript && attackScript->useAimOrigin) {
        // The script chooses whether the held projectile lies under the arm or over it; exactly
        // one of the two calls runs.
        if (!attackScript->renderProjectileAfterAimArm)
            drawHeldProjectile(target);
        if (aimArmSprite != nullptr) {
            aimArmSprite->draw(target);
            // The sideways offset flips between 2 and -2 with the parity of the frames left, so
            // the flash shakes as they count down.
            if (aimArmFlash)
                drawAdditiveCopy(target, *aimArmSprite, sf::Vector2f(keyframeFramesLeft % 2 != 0 ? 2.f : -2.f, 0.f),
                    sf::Color::White);
        }
        if (attackScript->renderProjectileAfterAimArm)
            drawHeldProjectile(target);
    }
    if (sprite) {
        sprite->draw(target);
        // The glow and its jitter grow with the charge: 25 of 50 ticks give a progress of 0.5 and
        // an alpha of 127. Testing maxChargeTicks guards the division.
        if (chargeTicks > 0 && currentKeyframe == 0 && maxChargeTicks > 0) {
            const float progress = static_cast<float>(chargeTicks) / static_cast<float>(maxChargeTicks);
            const sf::Vector2f jitter((randomFloat() - 0.5f) * progress, (randomFloat() - 0.5f) * progress);
            drawAdditiveCopy(target, *sprite, jitter, sf::Color(255, 255, 255, toByte(progress * 255.f)));
        }
        if (chargeFlashTimer != 0) {
            // The flash fades with its timer: 30 gives the full 255 and 10 gives 85. It is drawn
            // twice because additive copies add up to a brighter flash.
            const sf::Color flash(255, 255, 255, toByte(static_cast<float>(chargeFlashTimer) * 8.5f));
            drawAdditiveCopy(target, *sprite, sf::Vector2f(0.f, 0.f), flash);
            drawAdditiveCopy(target, *sprite, sf::Vector2f(0.f, 0.f), flash);
        }
    }
    // The wielder's overlay sheet of the script is drawn by the player with its own body (it owns that sprite).
}

void Weapon::drawHeldProjectile(sf::RenderTarget& target)
{
    if (!currProjectile)
        return;
    // Previews the flight as 15 points, one simulated step apart, starting at the projectile.
    if (hasAttribute(ATTRIBUTE_ARROW_TRAJECTORY) && currentKeyframe != 0) {
        sf::VertexArray line(sf::PrimitiveType::LineStrip, 15);
        sf::Vector2f point(currProjectile->getCenterX(), currProjectile->y);
        sf::Vector2f velocity = getLaunchVelocity();
        const float gravity = getGravity();
        for (std::size_t i = 0; i < 15; ++i) {
            line[i].position = point;
            // The alpha falls by 17 a point, from 255 to 17 at the last one (i = 14), so it stays
            // within a byte. More points would need a smaller step.
            line[i].color = sf::Color(50, 255, 50, static_cast<std::uint8_t>(255 - 17 * i));
            // Gravity is added before the move, so the second point already includes one step of
            // it.
            velocity.y += gravity;
            point += velocity;
        }
        target.draw(line);
    }
    currProjectile->draw(target);
}

void Weapon::drawEditorInfo(sf::RenderTarget& target)
{
    if (!(attacking || (thrown && level != nullptr)))
        return;
    for (const AttackShape& shape : sweptShapes) {
        sf::ConvexShape polygon(shape.vertices.size());
        for (std::size_t i = 0; i < shape.vertices.size(); ++i)
            polygon.setPoint(i, shape.vertices[i]);
        // Blue marks shapes that can hit, red those doCollision skips.
        polygon.setFillColor(shape.enabled ? sf::Color(0, 0, 255, 200) : sf::Color(255, 0, 0, 200));
        polygon.setOutlineThickness(0.2f);
        polygon.setOutlineColor(shape.enabled ? sf::Color(0, 0, 255, 100) : sf::Color(255, 0, 0, 100));
        target.draw(polygon);
    }
    // The keyframe list must not be empty, as the aim is worked out from the current keyframe.
    if (attackScript && attackScript->useAimOrigin && !attackScript->keyframes.empty()) {
        const sf::Vector2f shoulder
            = attackScript->aimToWorldPosition(currentKeyframe, facingLeft, -aimAngle, rotation) + scriptOrigin;
        // Turned from degrees into radians for cos and sin: 90 becomes about 1.57.
        const float angle
            = attackScript->aimToWorldAngle(currentKeyframe, facingLeft, -aimAngle, rotation) * 3.14159265f / 180.f;
        sf::VertexArray line(sf::PrimitiveType::Lines, 2);
        line[0].position = shoulder;
        line[0].color = sf::Color::Magenta;
        // The line runs 10 units from the shoulder along the aim, magenta at the shoulder and cyan
        // at the far end.
        line[1].position = shoulder + 10.f * sf::Vector2f(std::cos(angle), std::sin(angle));
        line[1].color = sf::Color::Cyan;
        target.draw(line);
    }
}
