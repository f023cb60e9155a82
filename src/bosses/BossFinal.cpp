/*
 * Gives the boss its body: stats, sheets and combo weapons, one simulation step, and the outcome
 * of hits, falls and contact. The constructor sets what needs no level; setLevel() then drops what
 * belonged to the previous level and builds sprites and weapons for the new one. On the authority
 * step() lets the AI of the current `phase` set the velocity, moves the body and runs the base
 * step, while interpolate() moves a client copy without choosing any action. Both end in
 * stepShared(). hurt() drives the fight's turning points: it engages an idle boss, triggers
 * retreats and, once `dead` is set, either turns the first form into the final one or starts an
 * ending scene.
 */
#include "bosses/BossFinal.h"

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "level/Cutscene.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "objects/Boulder.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr std::int32_t PHYSICAL_ARMOR = 4;
constexpr std::int32_t ELEMENT_RESISTANCE = 2;
constexpr float SPEED = 1.f;
// The steps of each transformation step, by step.
constexpr std::uint32_t TRANSFORMATION_LENGTHS[BossFinal::TRANSFORMATION_STEPS]
    = { 180, 180, 180, 180, 180, 180, 300, 300, 180, 0 };
// A dash's poison.
constexpr std::int32_t POISON_STEPS = 10800;
// Stored in `hitCooldowns` for an entity the dash has struck; doCollision() passes over that
// entity while its entry exists. The first form's push sets no such entry.
constexpr std::int32_t CONTACT_COOLDOWN = 30;
// The push a player gets from touching the first form.
constexpr float CONTACT_PUSH = 0.75f;
// A perch is chosen among this many of the arena columns farthest from the boss.
constexpr std::size_t PERCH_CANDIDATES = 6;
// Frames of a sheet whose count is left to its picture, when the picture is not at hand.
constexpr int FALLBACK_FRAMES = 4;

// One sheet to load. The pointer to member lets a single loop in buildSprites() fill every sprite
// field.
struct SheetRow {
    std::unique_ptr<Sprite> BossFinal::*member;
    const char* file; // under the boss's folder unless it is the rune orbs' sheet
    int frameSize;
    int frames; // -1: as many as the sheet holds
    int ticks;
    bool loops;
};

} // namespace

// Sprites and combo weapons wait for setLevel(), because they need shared_from_this(), which
// cannot be used before a shared_ptr owns the object.
BossFinal::BossFinal(float x, float y)
    : BossMonster(x, y, EntityType::FINAL_BOSS, WIDTH, HEIGHT)
{
    boss::markAsBoss(*this);
    solid = false;
    removeWhenDead = false;
    clientSimulated = true;
    isCreature = true;
    seesStealth = true;
    initSprites();
    fogTexture = ResourceManager::getTexture(FOG_TEXTURE);
}

BossFinal::~BossFinal()
{
    LOG(L_DEBUG) << "BossFinal::~BossFinal";
    heldEntity.reset();
    summonedSpells.clear();
    floaterSwarm.reset();
    superLaser.reset();
    rift.reset();
    riftCompanion.reset();
    // Points at one of the three shared_ptr members below, not at a weapon, so it is cleared
    // before they are emptied.
    currentCombo = nullptr;
    comboUp.reset();
    comboThrust.reset();
    comboDown.reset();
    soundLoopLaser.reset();
    soundLoopRumble.reset();
    afterimages.clear();
    runeOrbMotes.clear();
}

void BossFinal::initSprites()
{
    // The champion level and the second cycle change nothing; the form decides the hit points.
    boss::setScaledHp(*this, phase == 1 ? FINAL_FORM_HP : FIRST_FORM_HP);
    armor = PHYSICAL_ARMOR;
    fireResistance = ELEMENT_RESISTANCE;
    coldResistance = ELEMENT_RESISTANCE;
    electricResistance = ELEMENT_RESISTANCE;
    poisonResistance = ELEMENT_RESISTANCE;
    speed = SPEED;
    goldMin = 0;
    goldMax = 0;
}

std::string BossFinal::describeState() const
{
    // The casts to int matter: a std::uint8_t is streamed as a character, so mode 9 would print as
    // a tab.
    std::ostringstream text;
    text << "phase " << int(phase) << " mode " << int(aiMode) << " spell " << int(cuedSpell) << " timer " << spellTimer
         << "/" << spellDuration;
    return text.str();
}

// ---- Level entry ----

void BossFinal::setLevel(Level* newLevel)
{
    // What was tied to the old level is let go before the base class switches levels. The same
    // path serves a boss that is leaving, when `newLevel` is null.
    heldEntity.reset();
    summonedSpells.clear();
    rift.reset();
    riftCompanion.reset();
    releaseComboWeapons();
    stopSoundLoops();
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    // Both calls use `level` without testing it, so they must stay after the null return and after
    // Monster::setLevel().
    buildSprites();
    makeComboWeapons();
    if (rune_orbs)
        rune_orbs->setPalette("", "");
}

void BossFinal::buildSprites()
{
    static const SheetRow ROWS[] = {
        { &BossFinal::chant_1, "first/chant_1.png", 40, -1, 5, true },
        { &BossFinal::chant_2, "first/chant_2.png", 40, -1, 5, true },
        { &BossFinal::chant_3, "first/chant_3.png", 40, -1, 5, true },
        { &BossFinal::chant_4, "first/chant_4.png", 40, -1, 5, true },
        { &BossFinal::defeated, "first/defeated.png", 40, -1, 5, true },
        { &BossFinal::flying_idle, "first/flying_idle.png", 40, -1, 5, true },
        { &BossFinal::chant_2_flying, "first/chant_2_flying.png", 40, -1, 5, true },
        { &BossFinal::hurt_sprite, "first/hurt.png", 40, -1, 5, true },
        { &BossFinal::idle, "first/idle.png", 40, -1, 5, true },
        { &BossFinal::walk, "first/walk.png", 40, -1, 5, true },
        { &BossFinal::dash_attack, "first/dash_attack.png", 40, -1, 5, false },
        { &BossFinal::combo_attack_up, "second/combo_attack_up.png", 96, 11, 5, false },
        { &BossFinal::combo_attack_thrust, "second/combo_attack_thrust.png", 96, -1, 5, false },
        { &BossFinal::combo_attack_down, "second/combo_attack_down.png", 96, 11, 5, false },
        { &BossFinal::rune_orbs, nullptr, 20, -1, 0, false },
        { &BossFinal::second_transformation, "second/2nd_transformation.png", 64, 40, 4, false },
        { &BossFinal::final_form_idle, "second/final_form_idle.png", 64, -1, 5, true },
        { &BossFinal::final_form_flying, "second/final_form_flying.png", 64, -1, 5, true },
        { &BossFinal::final_form_hurt, "second/final_form_hurt.png", 64, -1, 5, true },
        { &BossFinal::final_form_beam_prep, "second/final_form_beam_prep.png", 64, -1, 5, true },
        { &BossFinal::final_form_beam_launch, "second/final_form_beam_launch.png", 64, -1, 5, true },
        { &BossFinal::final_form_casting, "second/final_form_casting.png", 64, -1, 5, true },
        { &BossFinal::final_form_death_1, "second/final_form_death_1.png", 64, -1, 5, false },
        { &BossFinal::final_form_death_2, "second/final_form_death_2.png", 64, 3, 5, true },
    };
    // The boss owns its sprites, so they get only a weak pointer back; a shared one would form a
    // cycle that keeps the boss alive.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    for (const SheetRow& row : ROWS) {
        // A row's file is joined to the folder, so "first/idle.png" becomes
        // "monster/last_boss/first/idle.png". The rune orbs' row has no file and takes its sheet's
        // path as it stands.
        const std::string file
            = row.file == nullptr ? std::string(RUNE_ORBS_SHEET) : SPRITE_FOLDER + std::string(row.file);
        auto sprite = std::make_unique<Sprite>(
            file, row.frameSize, row.frameSize, row.frames, row.ticks, 0.f, 0.f, row.loops, false, owner);
        // A fixed count is passed on, such as 11 for combo_attack_up; a -1 row passes 4 instead.
        creature::fitSheet(*sprite, row.frames > 0 ? row.frames : FALLBACK_FRAMES);
        this->*row.member = std::move(sprite);
    }
    // These raw pointers are set anew on each level entry, because the loop above has just
    // replaced, and so destroyed, any sprites they pointed at before.
    currentSprite = idle.get();
    comboSprite = combo_attack_thrust.get();
    if (level->isHardMode())
        applyPalette(FIRST_PALETTE_GROUP);
}

void BossFinal::applyPalette(const char* group)
{
    // The rune orbs are handled after this call so that their own setting is the last one applied.
    setPalette(group, HARD_PALETTE);
    if (rune_orbs)
        rune_orbs->setPalette("", "");
}

void BossFinal::makeComboWeapons()
{
    const auto self = std::static_pointer_cast<Unit>(shared_from_this());
    for (auto [weapon, script] : { std::pair { &comboUp, COMBO_UP_SCRIPT },
             std::pair { &comboThrust, COMBO_THRUST_SCRIPT }, std::pair { &comboDown, COMBO_DOWN_SCRIPT } }) {
        *weapon = std::make_shared<Weapon>(script, "");
        std::shared_ptr<Entity> added = *weapon;
        level->addEntity(added);
        (*weapon)->setParent(self);
    }
    // Matches `comboSprite`, which buildSprites() starts on the thrust sheet.
    currentCombo = &comboThrust;
}

void BossFinal::releaseComboWeapons()
{
    for (std::shared_ptr<Weapon>* weapon : { &comboUp, &comboThrust, &comboDown }) {
        // The level was given these weapons too, so each is marked dead while the boss still has a
        // pointer to it. On the first level entry there are none yet and nothing happens.
        if (*weapon) {
            (*weapon)->dead = true;
            weapon->reset();
        }
    }
    currentCombo = nullptr;
}

void BossFinal::stopSoundLoops()
{
    // An empty pointer means no loop was started, so this may be called at any time, including the
    // first level entry.
    if (soundLoopLaser) {
        LOG(L_DEBUG) << "BossFinal::setLevel"
                     << ": stopping soundLoopLaser...";
        soundLoopLaser->stop();
        soundLoopLaser.reset();
    }
    if (soundLoopRumble) {
        soundLoopRumble->stop();
        soundLoopRumble.reset();
    }
}

// ---- The per-step drivers ----

void BossFinal::setCollisionFlags()
{
    // The flags are worked out afresh at the start of each step, before the AI runs. A mode the AI
    // chooses during a step therefore changes them only on the next one.
    const bool scene = level != nullptr && level->cutscene.scene == Cutscene::Scene::FINAL_ELEVATOR;
    collidesWithEntities
        = !(dead || aiMode == MODE_TRANSFORM || aiMode == MODE_RISE || aiMode == MODE_OPEN_RIFT || scene);
    collidesWithTiles = aiMode != MODE_CLIMB;
}

void BossFinal::stepDeadBody()
{
    // The first form drops and skids to a halt: on the ground a `vx` of 1 becomes 0.8, then 0.64,
    // then 0.512. Without a level a fixed gravity of 0.16 stands in.
    if (phase == 0) {
        vy += level != nullptr ? level->getGravity() : 0.16f;
        if (onGround)
            vx *= 0.8f;
    } else {
        // The final form gets no gravity here. It drifts on from the velocity hurt() gave it, and
        // the factor halves that speed in about 69 steps.
        vx *= 0.99f;
        vy *= 0.99f;
    }
}

void BossFinal::stepComboWeapons()
{
    for (Weapon* weapon : { comboUp.get(), comboThrust.get(), comboDown.get() }) {
        if (weapon == nullptr || !weapon->isAttacking())
            continue;
        if (aiMode != MODE_COMBO)
            weapon->cancelAttack();
        weapon->stepAttack(facingLeft, false);
    }
}

void BossFinal::stepShared()
{
    stepComboWeapons();
    updateSprite();
    updateComboAnimation();
    updateHitCooldowns();
    updateAfterimages();
    updateRuneOrbMotes();
    // The server plays no sound, but its laser volume is what its clients hear.
    updateLaserLoop();
    updateRumbleLoop();
    updateChannelProgress();
}

void BossFinal::step()
{
    // Order matters: the flags come first, then the AI sets `vx` and `vy`, and only then is the
    // body moved and the base step run.
    setCollisionFlags();
    if (dead)
        stepDeadBody();
    else if (phase == 0)
        runFirstFormAI();
    else
        runAI2();
    x += vx;
    y += vy;
    Monster::step();
    stepShared();
    if (turnTimer != 0)
        --turnTimer;
    // The counter is unsigned, so it is tested before the decrement; going below 0 would wrap to a
    // huge cooldown.
    if (spellCooldown != 0)
        --spellCooldown;
    // A countdown of 120 engages the boss on the 120th step. If a hit has engaged it meanwhile,
    // the count still runs out but engage() is not called a second time.
    if (engageCountdown != 0) {
        --engageCountdown;
        if (engageCountdown == 0 && !engaged) {
            engaged = 1;
            engage();
            aiMode = MODE_GROUND;
        }
    }
    ++stepCounter;
    if (hurtFlashTimer != 0)
        --hurtFlashTimer;
}

void BossFinal::interpolate()
{
    setCollisionFlags();
    // Apart from a fall and the transformation, a copy makes no decisions here: it carries on with
    // the velocity it has.
    if (dead)
        stepDeadBody();
    else if (aiMode == MODE_TRANSFORM)
        stepPhase2Transformation();
    x += vx;
    y += vy;
    stepShared();
    refreshBeamOrigin();
    // The count halts at `spellDuration`, so a copy cannot run past the end of a cast by itself.
    if (spellTimer < spellDuration)
        ++spellTimer;
    ++stepCounter;
}

// ---- Hurt and defeat ----

int BossFinal::hurt(DamageInfo& info)
{
    // Returning before Monster::hurt() means a shielded hit costs nothing and sets off no sound,
    // flash or retreat. Steps 0 and 9 lie outside the range and let hits through.
    if (transformationStep >= FIRST_SHIELDED_STEP && transformationStep <= LAST_SHIELDED_STEP)
        return 0;
    // A body that has fallen for good takes no more hits: its defeat has run once. (A first form that transforms
    // is alive again before this hit returns.)
    if (dead)
        return 0;
    const int result = Monster::hurt(info);
    if (result == 1) {
        // A hit starts the fight at once, whether or not the elevator's countdown is running.
        if (!engaged) {
            engaged = 1;
            engage();
            aiMode = MODE_GROUND;
        }
        damageTaken += static_cast<float>(info.damage);
        // Damage adds up over hits: 9 and then 8 make 17, which passes the 16. Hits taken in other
        // modes count too, so a boss back on the ground may retreat at its next hit.
        if (damageTaken >= RETREAT_DAMAGE && aiMode == MODE_GROUND && phase == 0 && !dead) {
            // `targetDistance` starts as the largest float, so a boss that has not yet measured a
            // target casts instead of flying to a perch.
            if (targetDistance > RETREAT_SPELL_DISTANCE)
                cueSpell(SPELL_RETREAT_LIGHTNING);
            else
                choosePerch();
        }
        // While the floaters are being cast, each hit that lands provokes two of them toward the
        // target.
        if (aiMode == MODE_CAST && cuedSpell == SPELL_FLOATERS && floaterSwarm && target) {
            floaterSwarm->sendNextFloater(target);
            floaterSwarm->sendNextFloater(target);
        }
        // The fall is handled further down, so a hit that ends the first form still finds `phase`
        // 0 and plays that form's sound.
        boss::playSound(*this, phase == 0 ? HURT1_SOUND : HURT2_SOUND);
        hurtFlashTimer = HURT_FLASH_STEPS;
        // Hitting the boss hastens its next spell: a cooldown of 31 drops to 15. Since a value of
        // 1 is left alone, halving never brings it to 0; the countdown in step() does that.
        if (spellCooldown > 1)
            spellCooldown /= 2;
        if (spellLinger > 1)
            spellLinger /= 2;
    }
    if (!dead)
        return result;
    if (phase == 0 && level != nullptr && level->playersHoldAllRuneOrbs()) {
        becomeFinalForm();
        boss::playSound(*this, DEFEATED1_SOUND);
        cleanUp();
    } else if (phase == 0) {
        // Only the authority starts the scene and plays the sound, while the spells are ended on
        // either side.
        if (boss::isAuthority(*this)) {
            level->cutscene.trigger(Cutscene::Scene::ENDING);
            boss::playSound(*this, DEFEATED1_SOUND);
        }
        cleanUp();
    } else {
        // Negative y is upward, so the body lifts a little and is thrown backward, to the right
        // when it faces left. stepDeadBody() then slows it.
        vy = -0.3f;
        vx = facingLeft ? 0.5f : -0.5f;
        if (boss::isAuthority(*this)) {
            level->cutscene.trigger(Cutscene::Scene::VICTORY_ENDING);
            boss::playSound(*this, DEFEATED2_SOUND);
        }
    }
    return result;
}

bool BossFinal::onDeath(bool withoutExperience)
{
    // A boss that transforms falls twice and can come here twice. Once the base class has counted
    // a kill, later calls return false without reaching it.
    if (deathCounted)
        return false;
    const bool counted = Monster::onDeath(withoutExperience);
    deathCounted = counted;
    return counted;
}

void BossFinal::onFinalElevatorArrived()
{
    // A repeated call neither restarts a running countdown nor starts one for a boss already
    // fighting.
    if (!engaged && engageCountdown == 0)
        engageCountdown = ELEVATOR_ENGAGE_STEPS;
}

void BossFinal::choosePerch()
{
    std::vector<std::int32_t> columns;
    for (std::int32_t column = arenaLeftColumn; column <= arenaRightColumn; ++column)
        columns.push_back(column);
    const std::int32_t here = worldToTile(getCenterX());
    // Farthest columns come first, and equal distances keep their left-to-right order. With
    // columns 2 to 12 and the boss in column 4, the first six are 12, 11, 10, 9, 8 and 7, and the
    // perch is drawn from those.
    std::stable_sort(columns.begin(), columns.end(),
        [here](std::int32_t a, std::int32_t b) { return std::abs(a - here) > std::abs(b - here); });
    // With an empty range the boss takes its own column; with a single column it takes that one
    // without a draw.
    std::int32_t chosen = columns.empty() ? worldToTile(getCenterX()) : columns.front();
    if (columns.size() >= 2) {
        const std::size_t candidates = std::min(columns.size(), PERCH_CANDIDATES);
        chosen = columns[static_cast<std::size_t>(randomUniformIndex(static_cast<int>(candidates)))];
    }
    // Tiles are 16 pixels wide and the perch is a tile's centre: column 10 gives x = 168.
    perchPoint = sf::Vector2f(static_cast<float>(chosen) * 16.f + 8.f, static_cast<float>(arenaRow) * 16.f + 8.f);
    // The next retreat has to be earned by fresh damage.
    damageTaken = 0.f;
    aiMode = MODE_PERCH;
}

void BossFinal::becomeFinalForm()
{
    // A second call would refill the hit points and restart the transformation.
    if (phase == 1)
        return;
    if (level != nullptr && level->isHardMode()) {
        applyPalette(SECOND_PALETTE_GROUP);
        // This sheet shows the first form, so it goes back to that form's palette after the call
        // above has set the second one.
        if (defeated)
            defeated->setPalette(FIRST_PALETTE_GROUP, HARD_PALETTE);
    }
    phase = 1;
    aiMode = MODE_TRANSFORM;
    // hurt() goes on after this call and step() tests `dead` first, so it must be cleared for the
    // transformation to run at all.
    dead = false;
    flying = 0;
    boss::setScaledHp(*this, FINAL_FORM_HP);
    // With `transformationStep` at its initial 0 this is 180.
    transformationCountdown = static_cast<std::uint16_t>(transformationStepLength());
    orbSpin = 0.f;
    fogRadius = 0.f;
    fogRedBoost = 0;
    spriteHoldTimer = 0;
}

void BossFinal::cleanUp()
{
    cleanupCounter = static_cast<std::uint8_t>((cleanupCounter + 1) % 8);
    heldEntity.reset();
    cleanClientsideSpellEntities();
    // A spell that is already dead is passed over. One that is both in `summonedSpells` and held
    // as `floaterSwarm` or `superLaser` thus gets onDestroyed() only once.
    auto end = [](Entity& spell) {
        if (spell.dead)
            return;
        spell.dead = true;
        spell.onDestroyed();
    };
    for (const std::shared_ptr<Entity>& spell : summonedSpells) {
        if (spell)
            end(*spell);
    }
    summonedSpells.clear();
    if (floaterSwarm)
        end(*floaterSwarm);
    floaterSwarm.reset();
    if (superLaser)
        end(*superLaser);
    superLaser.reset();
}

void BossFinal::cleanClientsideSpellEntities()
{
    if (level == nullptr) {
        LOG(L_ERROR) << "BossFinal::cleanClientsideSpellEntities"
                     << ": level is null!";
        return;
    }
    for (const std::shared_ptr<Entity>& entity : level->getEntitiesOfType(EntityType::BOULDER)) {
        // The variant alone decides: every boulder of the ice block variant shatters, whoever
        // placed it, and other boulders stay.
        auto* block = dynamic_cast<Boulder*>(entity.get());
        if (block != nullptr && block->variant == ICE_BLOCK_VARIANT)
            block->shatter();
    }
}

void BossFinal::engage()
{
    // The callers set `engaged` before calling, so without a level the fight still counts as begun
    // and this is not tried again.
    if (level == nullptr)
        return;
    // A fallen player comes back at the level's entrance: it moves up to the arena floor, no lower.
    for (sf::Vector2i& entrance : level->entrances)
        entrance.y = std::min(entrance.y, arenaRow);
    // The fight keeps to the top room: below it the level ends.
    level->keepTopRows(level->roomHeight);
}

std::uint32_t BossFinal::transformationStepLength() const
{
    // The range test comes first so that the table is never read past its end. Step 9 has length 0
    // in the table and yields 1.
    if (transformationStep >= TRANSFORMATION_STEPS || TRANSFORMATION_LENGTHS[transformationStep] == 0)
        return 1;
    return TRANSFORMATION_LENGTHS[transformationStep];
}

// ---- Contact ----

bool BossFinal::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    // On its way to a perch the boss passes through every entity; at other times only through a
    // dimension rift.
    if (aiMode == MODE_PERCH)
        return true;
    if (!other || other->type != EntityType::SPELL)
        return false;
    const auto* spell = static_cast<const SpellEntity*>(other.get());
    return spell->spellType == SpellEntity::DIMENSION_RIFT;
}

void BossFinal::doCollision(const std::shared_ptr<Entity>& other)
{
    // Anything past this line is a living target for contact in principle: a unit of another team,
    // not invulnerable and not struck by a recent dash.
    if (!other || !other->isUnit || other->team == team || other->invulnerable || hitCooldowns.count(other) != 0)
        return;
    // The dash hurts only once its wind-up is over (`spellTimer` has reached `spellDuration`) and
    // while `moveTimer` still runs. Outside that window a dashing first form merely pushes.
    if (aiMode == MODE_DASH && spellTimer >= spellDuration && moveTimer > 0) {
        dashHit(other);
        return;
    }
    if (phase != 0 || other->type != EntityType::PLAYER)
        return;
    sf::Vector2f push = other->getCenter() - getCenter();
    normalize(push);
    push *= CONTACT_PUSH;
    // The upward part is dropped so that a player above the boss is not bounced off it. An offset
    // of (3, -4) gives the unit vector (0.6, -0.8), the push (0.45, -0.6) and finally (0.45, 0).
    if (other->getCenterY() < getCenterY())
        push.y = 0.f;
    other->applyForce(push.x, push.y);
}

void BossFinal::dashHit(const std::shared_ptr<Entity>& other)
{
    // The cast relies on doCollision() having checked `isUnit`.
    auto& victim = static_cast<Unit&>(*other);
    const int damage = randomIntInRange(DASH_DAMAGE_MIN, DASH_DAMAGE_MAX);
    const std::shared_ptr<Entity> self = shared_from_this();
    DamageInfo info(damage, static_cast<int>(DamageType::PHYSICAL), false, self, self);
    int result = 0;
    // The authority hurts any victim. A client does so only for a unit it controls itself and that
    // can be hurt; for others `result` stays 0, so neither poison nor cooldown follows.
    if (!isClientSide) {
        result = victim.hurt(info);
    } else if (victim.canBeHurt(info, false) != 0 && other->locallyControlled) {
        result = victim.hurt(info);
    }
    if (result == 1) {
        // A roll of 10 to 20 is spread over the poison's steps: 15 / 10800 is about 0.00139. Both
        // sides are cast to float because integer division would give 0.
        const float strength = static_cast<float>(randomIntInRange(10, 20)) / static_cast<float>(POISON_STEPS);
        victim.inflictStatusEffect(STATUS_POISONED, POISON_STEPS, strength, self);
    }
    // A result of 2 brings the cooldown without the poison. After any other result the next
    // contact may try again.
    if (result == 1 || result == 2)
        hitCooldowns[other] = CONTACT_COOLDOWN;
}

bool BossFinal::currentComboIs(const std::shared_ptr<Weapon>& weapon) const
{
    // Two empty pointers compare equal, so the last test keeps a missing weapon from passing as
    // the current one.
    return currentCombo != nullptr && *currentCombo == weapon && weapon != nullptr;
}
