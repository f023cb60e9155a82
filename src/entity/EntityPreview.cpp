/*
 * Looks up how a kind of entity appears where no entity exists, and builds a free-standing sprite
 * from the answer. The lookup walks a constant table of rows and falls back to one shared lock
 * record when no row matches. Entity::createIconSprite feeds the record found to the Sprite
 * constructor, then applies the hold and the colour in separate steps. The records never change,
 * so the lookups can be made in any order and the references they return stay valid as long as the
 * program runs.
 */
#include "entity/EntityPreview.h"

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <memory>

namespace {

// Ties a look to its kind. The kind is stored in the row, so rows may stand in any order and kinds
// may be missing, unlike the table in EntityType.cpp, where the position is the value. The search
// stops at the first match, so a second row for the same kind would never be reached.
struct PreviewRow {
    EntityType type;
    // Filled by position, so the values in a row must follow the field order of EntityPreview. A
    // row that stops after the looping flag gets a hold of 0 and opaque white from the member
    // defaults. CHEST adds one value, a hold of 60; POLTERGEIST has to write its hold of 0 as
    // well, because the colour comes after it.
    EntityPreview preview;
};

using T = EntityType;

// Every kind with a look of its own: the sheet, frame width and height, frame count, steps per frame, draw
// offset and looping, then the first-frame hold and the colour where they differ.
const PreviewRow PREVIEW_ROWS[] = {
    { T::SHOP_KEEPER, { "monster/shopkeeper/idle.png", 16, 16, -1, 10, 0.f, 2.f, true } },
    { T::DOODAD, { "doodads/crate_barrel.png", 16, 16, -1, 0, 0.f, 0.f, false } },
    { T::GOBLIN, { "monster/goblin/goblin_walk.png", 16, 17, -1, 5, 0.f, 0.f, true } },
    { T::BAT, { "monster/bat/bat.png", 16, 16, -1, 7, 0.f, 0.f, true } },
    { T::LURKER, { "monster/lurker/lurker_retract.png", 16, 16, -1, 6, 0.f, 0.f, true } },
    { T::SLIME, { "monster/slime/stand.png", 16, 16, -1, 10, 0.f, 1.f, true } },
    { T::MIMIC, { "monster/mimic/mimic_active.png", 32, 32, -1, 6, 0.f, 7.f, true } },
    { T::DIVEBOMBER, { "monster/divebomber/spiderBomber_hang.png", 16, 16, -1, 5, 0.f, -5.f, true } },
    { T::CRAWLER, { "monster/crawler/crawler.png", 16, 16, -1, 10, 0.f, 0.f, true } },
    { T::PIRANHA, { "monster/piranha/piranha_swim.png", 16, 16, -1, 5, 0.f, 0.f, true } },
    { T::MINNOW, { "monster/minnow/minnow_swim.png", 16, 16, -1, 6, 0.f, 0.f, true } },
    { T::RAT, { "monster/rat/idle_1.png", 24, 24, 5, 6, 0.f, 0.f, true } },
    { T::SPIDER, { "monster/Spider/spider_idle.png", 32, 16, -1, 10, 0.f, 0.f, true } },
    { T::SPRIGGAN, { "monster/spriggan/walk.png", 16, 16, -1, 5, 0.f, 0.f, true } },
    { T::WISP, { "monster/wisp.png", 16, 16, -1, 5, 0.f, 0.f, true } },
    { T::GOLEM, { "monster/golem/Idle.png", 48, 32, -1, 7, 0.f, -1.f, true } },
    { T::HARPY, { "monster/harpy/idle.png", 48, 32, -1, 5, 0.f, 0.f, true } },
    { T::THIEF, { "monster/thief/walk.png", 18, 18, -1, 3, 0.f, 0.f, true } },
    { T::MANEATING_PLANT, { "monster/maneating-plant/head-eat.png", 32, 32, -1, 9, 0.f, 3.f, true } },
    { T::CULTIST, { "monster/demon_mage/flying.png", 32, 32, -1, 5, 0.f, -2.f, true } },
    { T::HAND, { "monster/hand/walk.png", 32, 32, -1, 5, 2.f, 4.f, true } },
    { T::DEMON_DOG, { "monster/demon_dog/charge.png", 48, 48, -1, 3, 0.f, 13.f, true } },
    { T::DEMON_ARMOR, { "monster/demon_knight/attack.png", 48, 48, -1, 5, 0.f, 8.f, true } },
    // A red-tinted, half-transparent crate.
    { T::POLTERGEIST, { "doodads/crate_barrel.png", 16, 16, 1, 0, 0.f, 0.f, false, 0, { 255, 50, 50, 138 } } },
    { T::ZOMBIE, { "monster/zombie/idle.png", 32, 32, -1, 5, 0.f, 5.f, true } },
    { T::GHOST, { "monster/ghost/neutral.png", 32, 32, -1, 3, 0.f, 0.f, true } },
    { T::SUMMONED_BONES, { "monster/summoned-bones/sword/walk.png", 32, 32, -1, 5, 0.f, 4.f, true } },
    { T::ELEMENTAL_MAGE, { "monster/elemental-mage/idle.png", 48, 48, 8, 5, 0.f, 12.f, true } },
    { T::HOPPER, { "monster/fleaman/idle.png", 32, 32, -1, 5, 0.f, 0.f, true } },
    { T::SWOOPER, { "monster/swooper/idle.png", 64, 64, 9, 3, 0.f, 2.f, true } },
    { T::JUGGERNAUT, { "monster/juggernaut/idle.png", 64, 64, 12, 5, 0.f, 14.f, true } },
    { T::BROODLING, { "monster/brood-spawn/move.png", 32, 32, -1, 4, 0.f, 7.f, true } },
    { T::BEHEMOTH_HAND, { "monster/behemoth/fist.png", 64, 64, -1, 5, 0.f, 0.f, true } },
    { T::FISH_MAN, { "monster/fish_man/swimming_idle.png", 48, 48, 4, 7, 0.f, 0.f, true } },
    { T::IMP, { "monster/tower-bug/fly.png", 32, 32, -1, 5, 0.f, 3.f, true } },
    { T::TORTOISE, { "monster/fire_tortoise/walk.png", 48, 48, -1, 5, 0.f, 13.f, true } },
    { T::TIKI_MAN, { "monster/tiki_man/idle.png", 48, 48, -1, 5, 0.f, 13.f, true } },
    { T::MINI_MECH, { "monster/mech_spider/charging.png", 24, 24, -1, 5, 0.f, 5.f, true } },
    { T::FLYING_MECH, { "monster/flying_mech/flying.png", 32, 32, -1, 5, 0.f, 0.f, true } },
    { T::MECH_GRUNT, { "monster/robo_samurai/spin_loop.png", 64, 48, 5, 5, 0.f, 11.5f, true } },
    { T::FLOATER, { "monster/last_boss/first/floater_flying.png", 16, 16, -1, 5, 0.f, 0.f, true } },
    { T::BOSS_GOBLIN, { "monster/goblin_king/walk.png", 32, 16, -1, 5, -7.f, 0.f, true } },
    { T::BOSS_DRAGON, { "monster/baby_dragon/baby_dragon_flying.png", 48, 48, -1, 10, 0.f, 0.f, true } },
    { T::BOSS_WORM, { "monster/worm/head.png", 32, 32, 4, 7, 0.f, 0.f, true } },
    { T::BOSS_WISP, { "monster/wisp_boss/wisp_boss.png", 64, 64, -1, 5, 0.f, 0.f, true } },
    { T::BOSS_SPRIGGAN, { "monster/plant-boss/walk.png", 24, 24, 8, 4, 0.f, 3.f, true } },
    { T::BOSS_GOLEM, { "monster/golem_boss/Idle.png", 64, 64, 8, 5, 0.f, 13.f, true } },
    { T::BOSS_EVIL_MAGE, { "monster/boss-mage/idle.png", 48, 48, -1, 7, 0.f, 0.f, true } },
    { T::BOSS_NECROMANCER, { "monster/necromancer/cast.png", 32, 32, -1, 10, 0.f, 3.f, true } },
    { T::BOSS_ABOMINATION, { "monster/abomination/idle.png", 48, 48, 8, 5, 0.f, 6.f, true } },
    { T::BOSS_ZOMBIE_DRAGON, { "monster/zombie-dragon/flying.png", 48, 48, -1, 3, 0.f, 3.f, true } },
    { T::BOSS_TOWER_SERPENT, { "monster/tower_serpent/head_idle.png", 48, 48, -1, 5, 0.f, 0.f, true } },
    { T::BOSS_BROOD_DEMON, { "monster/brood-demon/idle.png", 96, 96, 12, 3, 0.f, 0.f, true } },
    { T::BOSS_BEHEMOTH, { "monster/behemoth/head.png", 96, 96, -1, 5, 0.f, 0.f, true } },
    { T::BOSS_SHADOW_KNIGHT, { "monster/shadow-knight/idle.png", 64, 64, 8, 5, 0.f, 5.f, true } },
    { T::BOSS_CHIMERA, { "monster/boss_chimera/idle.png", 96, 96, 8, 5, 0.f, 30.f, true } },
    { T::BOSS_CHIMERA_TAIL, { "monster/boss_chimera/snake_head_shoot.png", 16, 16, -1, 7, 0.f, 0.f, true, 20 } },
    { T::BOSS_MECH, { "monster/boss_mech/idle_r.png", 96, 48, -1, 5, 0.f, 5.f, true } },
    { T::FINAL_BOSS, { "monster/last_boss/first/idle.png", 40, 40, -1, 5, 0.f, 5.f, true } },
    { T::SPIKES, { "traps/spikes.png", 16, 16, 1, 0, 0.f, 0.f, false } },
    { T::DART_TRAP, { "traps/arrow_trap.png", 16, 16, -1, 0, 0.f, 0.f, false } },
    { T::BOULDER_TRAP, { "traps/trap_trigger.png", 16, 16, -1, 0, 0.f, 0.f, false } },
    { T::BOULDER, { "traps/boulders.png", 16, 16, -1, 0, 0.f, 0.f, false } },
    { T::BOULDER_BLOCKER, { "traps/boulder_blocker.png", 16, 16, -1, 0, 0.f, 0.f, false } },
    { T::MAGIC_TRAP, { "traps/trap_trigger.png", 16, 16, -1, 0, 0.f, 0.f, false } },
    { T::SPIKE_TRAP, { "traps/spike_trap.png", 16, 16, -1, 5, 0.f, 0.f, true } },
    { T::SAW_BLADE, { "traps/saw_blade.png", 32, 32, -1, 5, 0.f, 0.f, true } },
    { T::FIRE_SPINNER, { "traps/spinning_fire_emitter.png", 16, 16, -1, 0, 0.f, 0.f, false } },
    { T::PENDULUM_AXE, { "traps/guillotine_blade.png", 32, 32, -1, 5, 0.f, -10.f, true } },
    { T::GAS_TRAP_SPOUT, { "traps/gas_spout.png", 16, 16, -1, 0, 0.f, 0.f, false } },
    { T::CHEST, { "chest_small.png", 16, 16, -1, 2, 0.f, 3.5f, true, 60 } },
    { T::SHRINE, { "shrines/god_chaos.png", 48, 48, -1, 5, 0.f, 0.f, false } },
    { T::HOVER_TEXT, { "gui/text_editor_icon.png", 32, 32, 1, 0, 0.f, 0.f, false } },
    { T::TRIGGER, { "gui/trigger_editor_icon.png", 32, 32, 1, 0, 0.f, 0.f, false } },
    { T::ITEM, { "items/items.png", 20, 20, 1, 0, 0.f, 0.f, false } },
    { T::FALLING_DOOR, { "traps/falling-door.png", -1, -1, -1, 5, 0.f, 0.f, true } },
    { T::LOAD_SAVE_POINT, { "save-point.png", -1, -1, -1, 0, 0.f, 0.f, false } },
    { T::BONFIRE, { "bonfire-lit.png", 32, 32, -1, 5, 0.f, 0.f, true } },
    { T::GRAVE, { "doodads/grave_marker.png", -1, -1, 0, 0, 0.f, 0.f, false } },
    { T::MAGIC_BLOCK, { "traps/collapsing_platform.png", 16, 16, 5, 4, 0.f, 0.f, false } },
    { T::TOWER_DOOR, { "doodads/tower_door/door_texture.png", 16, 16, -1, 5, 0.f, 0.f, false } },
    { T::PLATFORM, { "doodads/branch_4/v_large_platform.png", 64, 16, -1, 5, 0.f, 0.f, true } },
    { T::ELEC_TRAP, { "traps/elec_trap.png", 16, 16, 1, 0, 0.f, 0.f, false } },
    { T::VINE, { "monster/maneating-plant/head_small.png", 16, 16, -1, 4, 0.f, 0.f, true } },
    { T::CONVEYOR, { "doodads/branch_4/conveyor.png", 48, 16, -1, 5, 0.f, 0.f, true } },
    { T::FIREFLY, { "scenes/intro/entities/little_firefly.png", 16, 16, -1, 8, 0.f, 0.f, true } },
    { T::LEVER, { "lever.png", 16, 16, 1, 0, 0.f, 0.f, false } },
    { T::EXIT_DESTINATION, { "doodads/exit_question.png", 16, 16, -1, 0, 0.f, 0.f, false } },
    { T::SPRING, { "traps/spring.png", 16, 16, 1, 0, 0.f, 0.f, false } },
    { T::SIGN, { "doodads/misc_signs.png", 16, 16, 1, 0, 0.f, 0.f, false } },
    { T::HAYSTACK, { "traps/hay_padding.png", 16, 16, 1, 0, 0.f, 0.f, false } },
    { T::PLAYER_MOD, { "doodads/player_mod.png", 24, 24, -1, 0, 0.f, 0.f, false } },
};

// The fallback look: the whole image as a single still frame, with no offset. It stays outside the
// table because it belongs to no kind. Both lookups hand out this one object, so a result of
// entityPreview is the fallback exactly when its address equals that of lockedEntityPreview.
const EntityPreview LOCK_PREVIEW { "gui/lock.png", -1, -1, 1, 0, 0.f, 0.f, false };

} // namespace

// Returns a reference into the constant data, not a copy, so the caller has nothing to free. BAT
// is found at the fourth row; DOOR is a real kind without a row, so the loop runs through the
// whole table first.
const EntityPreview& entityPreview(EntityType type)
{
    // A plain search: the table is small, read a few dozen times when a palette is built, and any byte value
    // simply fails to match.
    for (const PreviewRow& row : PREVIEW_ROWS) {
        if (row.type == type)
            return row.preview;
    }
    // Reached by assigned kinds without a row, such as PLAYER, as well as by raw values such as 1
    // or 200, so callers get a usable record for every input.
    return LOCK_PREVIEW;
}

// Gives other code the lock directly, since the constant itself is in an unnamed namespace and
// cannot be named from outside.
const EntityPreview& lockedEntityPreview()
{
    return LOCK_PREVIEW;
}

// Makes a new sprite on each call and hands its ownership to the caller. POLTERGEIST, for
// instance, becomes one 16 by 16 frame of the crate sheet that is then tinted 255, 50, 50 and
// given alpha 138.
std::unique_ptr<Sprite> Entity::createIconSprite(EntityType type)
{
    const EntityPreview& preview = entityPreview(type);
    // No owner and no mask: the preview stands alone and never takes an entity's palette.
    auto sprite = std::make_unique<Sprite>(preview.fileName, preview.frameWidth, preview.frameHeight,
        preview.frameCount, preview.ticksPerFrame, preview.offsetX, preview.offsetY, preview.looping, false);
    // Set apart from the constructor call, which is given no hold. For CHEST this keeps frame 0
    // for 60 extra steps, while the animation otherwise runs at 2 steps per frame.
    sprite->firstFrameHold = preview.firstFrameHold;
    // Applied without testing for a tint: the default 255, 255, 255 keeps the sheet's own colours,
    // so untinted kinds take the same path.
    sprite->setColor(preview.color[0], preview.color[1], preview.color[2]);
    // The fourth entry is the alpha, which setColor is not given. 138 out of 255 leaves the
    // POLTERGEIST crate about 54 percent opaque; the other rows keep 255.
    sprite->setAlpha(preview.color[3]);
    return sprite;
}
