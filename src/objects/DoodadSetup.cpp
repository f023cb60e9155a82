// The doodad's set-up: what each kind is made of.
#include "objects/Doodad.h"

#include "base/Random.h"
#include "level/Level.h"
#include "progression/Stats.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Texture.hpp>

#include <memory>
#include <string>

namespace {

// One sheet of a kind: file, frame size, ticks per frame, draw offset, loop. The frame count comes from the
// sheet.
struct Sheet {
    const char* file;
    int frameWidth;
    int frameHeight;
    int ticks;
    float offsetX;
    float offsetY;
    bool loop;
};

} // namespace

// Works in two layers: a block of defaults, then one case that overrides them. solid, lit,
// animating and team are not in that block, so they keep their former value unless the case sets
// them. The kind, exitKind, crateType, pedestalItem, uid and level are read here, so they must be
// filled in before the call; setEntityState does that for a received copy's exitKind and
// crateType.
void Doodad::setupType()
{
    // A weak pointer, so a sprite does not keep its own doodad alive. weak_from_this gives an
    // empty one when no shared_ptr holds the doodad yet, so sprites made that early get no owner.
    const std::weak_ptr<SpriteEntityInterface> owner = weak_from_this();
    const auto makeSprite = [&owner](const Sheet& sheet, bool mask) {
        return std::make_unique<Sprite>(sheet.file, sheet.frameWidth, sheet.frameHeight, -1, sheet.ticks,
            sheet.offsetX, sheet.offsetY, sheet.loop, mask, owner);
    };
    const auto setBody = [this](float w, float h) {
        width = w;
        height = h;
    };

    // What every kind starts from; the kind's row below changes what it names.
    sprite.reset();
    // Cleared because many cases fill in sprite alone: without this, a second run as another kind
    // would still carry the former overlay or second sheet.
    overlaySprite.reset();
    secondSprite.reset();
    age = 0;
    depth = 1;
    mass = 0.f;
    // Kinds with their own health write hp = maxHp = n, so the doodad starts at full health;
    // changing one alone would start it damaged or above its maximum.
    hp = 20.f;
    maxHp = 20.f;
    invulnerable = false;
    collidesWithEntities = true;
    forceFactor = 0.f;
    alwaysLit = true;
    collidesWithTiles = false;
    isCarryable = false;

    switch (doodadType) {
    case DOODAD_STREAM:
        setBody(16.f, 16.f);
        depth = -40;
        sprite = makeSprite({ "doodads/stream.png", 16, 16, 5, 0.f, 0.f, true }, false);
        collidesWithEntities = false;
        solid = false;
        break;
    case DOODAD_SHOP_COUNTER:
        setBody(16.f, 7.f);
        hp = maxHp = 40.f;
        sprite = makeSprite({ "doodads/counter.png", 16, 16, 0, 0.f, 4.5f, false }, false);
        solid = true;
        collidesWithTiles = true;
        break;
    case DOODAD_SHOP_SIGN:
        setBody(23.f, 20.f);
        sprite = makeSprite({ "doodads/shop_sign.png", 32, 32, 0, 0.f, 0.f, false }, false);
        break;
    case DOODAD_TORCH: {
        setBody(24.f, 24.f);
        sprite = makeSprite({ "doodads/torch.png", 24, 24, 5, 0.f, 0.f, true }, false);
        // Torches of a floor flicker out of step: a random frame and tick. A sheet whose frames are not known
        // yet starts on frame 0 (the draw is still taken, so the sequence stays the same).
        const int frameDraw = randomInt();
        // The check keeps % from dividing by zero. With 4 frames a draw of 10 gives frame 10 % 4 =
        // 2.
        if (sprite->getFrameCount() > 0)
            sprite->setFrame(frameDraw % sprite->getFrameCount());
        // Drawn before the check as well, so a torch takes two numbers whatever its sheet holds.
        // With 5 ticks per frame a draw of 13 runs animate 13 % 5 = 3 times, and at most 4, which
        // is less than one frame's time.
        const int tickDraw = randomInt();
        if (sprite->getTicksPerFrame() > 0)
            for (int i = tickDraw % sprite->getTicksPerFrame(); i > 0; --i)
                sprite->animate();
        solid = false;
        invulnerable = true;
        // A torch that a trigger can reach waits in the dark for it.
        if (!uid.empty() && level != nullptr)
            lit = false;
        break;
    }
    case DOODAD_SHOP_HELMET:
        setBody(12.f, 9.f);
        sprite = makeSprite({ "doodads/decorative_helmet.png", 16, 16, 0, 2.f, 4.f, false }, false);
        break;
    case DOODAD_SHOP_SHIELD:
        setBody(14.f, 15.f);
        sprite = makeSprite({ "doodads/decorative_shield.png", 16, 16, 0, 1.f, 1.f, false }, false);
        break;
    case DOODAD_ENTRANCE:
        setBody(16.f, 16.f);
        depth = -1;
        sprite = makeSprite({ "doodads/entrance.png", 16, 16, 9, 0.f, 0.f, false }, false);
        collidesWithEntities = false;
        solid = false;
        invulnerable = true;
        animating = true;
        activationDelay = 120;
        break;
    case DOODAD_EXIT:
        setBody(16.f, 16.f);
        depth = -2;
        solid = false;
        invulnerable = true;
        if (exitKind == EXIT_CRYPT) {
            sprite = makeSprite({ "doodads/forest_temple_crypts_exit.png", 48, 48, 8, 0.f, 0.f, true }, false);
        } else if (exitKind == EXIT_GATED) {
            sprite = makeSprite({ "doodads/branch_exit.png", 48, 48, 8, 0.f, 0.f, false }, false);
            secondSprite = makeSprite({ "doodads/ruins_entrance.png", 16, 16, 8, 0.f, 0.f, false }, false);
            // Frames count from 0, so a sheet of 5 frames is parked on frame 4. The branch exit
            // uses the same sheet but does not move it on.
            secondSprite->setFrame(secondSprite->getFrameCount() - 1);
        } else {
            sprite = makeSprite({ EXIT_UNLIT_SHEET, 16, 16, 9, 0.f, 0.f, true }, false);
        }
        break;
    case DOODAD_EXIT_BRANCH:
        setBody(16.f, 16.f);
        depth = -1;
        // Neither sheet loops, so each can finish: the chains run first and the gate follows once
        // they are done.
        sprite = makeSprite({ "doodads/branch_door_chains.png", 48, 48, 4, 0.f, 16.f, false }, false);
        secondSprite = makeSprite({ "doodads/ruins_entrance.png", 16, 16, 8, 0.f, 0.f, false }, false);
        collidesWithEntities = false;
        solid = false;
        invulnerable = true;
        // The chains wait until this turns true. A received state can switch it on for this kind
        // but not off again.
        animating = false;
        break;
    case DOODAD_POSTER:
        setBody(32.f, 32.f);
        depth = -2;
        sprite = makeSprite({ "doodads/wanted_poster.png", 32, 32, 0, 0.f, 0.f, false }, false);
        collidesWithEntities = false;
        solid = false;
        break;
    case DOODAD_ALTAR:
        setBody(22.f, 9.f);
        solid = true;
        collidesWithTiles = true;
        if (level != nullptr && level->floor >= 0 && level->floor <= 2)
            sprite = makeSprite({ "doodads/ruins_altar.png", 32, 16, 0, 0.f, 2.f, false }, false);
        else
            sprite = makeSprite({ "doodads/branch_3_altar.png", 32, 32, 0, 0.f, 10.5f, false }, false);
        break;
    case DOODAD_RAGE_VICTORY:
    // These two get no sprite, so code that draws or animates a doodad has to allow for a null
    // one.
    case DOODAD_RAGE_JUMPCHECK:
        setBody(16.f, 16.f);
        invulnerable = true;
        break;
    case DOODAD_FLOWER:
        setBody(16.f, 16.f);
        depth = -1;
        sprite = makeSprite({ "doodads/flower_1.png", 16, 16, 5, 0.f, 0.f, true }, false);
        collidesWithEntities = false;
        solid = false;
        break;
    case DOODAD_BOOK_PEDESTAL:
        setBody(10.f, 10.f);
        depth = -2;
        sprite = makeSprite({ "doodads/spellbook_altar.png", 48, 48, 0, 0.f, 0.f, false }, false);
        sprite->setPaused(true);
        // Half the frame's width and 5 pixels above its lower edge (48 - 43). The item pedestal
        // keeps the same distance, 32 - 27 = 5, which is half of the 10-pixel body both share.
        sprite->setOrigin(24.f, 43.f);
        invulnerable = true;
        collidesWithEntities = false;
        break;
    case DOODAD_BOSS_TROPHY:
        setBody(64.f, 64.f);
        sprite = makeSprite({ "doodads/cave_mouth_trophy.png", 128, 128, 0, 0.f, 0.f, false }, false);
        sprite->setOrigin(0.f, 0.f);
        collidesWithEntities = false;
        // Shown only to a profile that has earned it: the authority never keeps a locked trophy, and a copy
        // that a server sends anyway stays invisible.
        if (!Stats::isUnlocked("boss_trophy")) {
            if (isClientSide)
                sprite->setAlpha(0);
            else
                dead = true;
        }
        break;
    case DOODAD_CRATE:
        setBody(10.f, 11.f);
        depth = 0;
        hp = maxHp = 3.f;
        sprite = makeSprite({ "doodads/crate_barrel.png", 16, 16, 0, 0.f, 0.f, false }, false);
        overlaySprite = makeSprite({ "doodads/crate_barrel.png", 16, 16, 0, 0.f, 0.f, false }, true);
        // The look and its masked overlay must match in frame, pause and origin, or the overlay
        // would be drawn out of place; one loop keeps them together. For a 16 x 16 frame the
        // origin comes to 8, 10.5.
        for (Sprite* look : { sprite.get(), overlaySprite.get() }) {
            look->setFrame(crateType < 0 ? 0 : crateType);
            look->setPaused(true);
            look->setOrigin(look->getFrameWidth() / 2.f, look->getFrameHeight() / 2.f + 2.5f);
        }
        mass = 10.f;
        forceFactor = 1.f;
        team = 2;
        // A crate set up while someone carries it must not catch on tiles; the egg below follows
        // the same rule.
        collidesWithTiles = !isHeld();
        isCarryable = true;
        break;
    case DOODAD_DUMMY:
        setBody(7.f, 32.f);
        hp = maxHp = 9999.f;
        sprite = makeSprite({ "doodads/dummy.png", 32, 32, 60, 0.f, 0.f, false }, false);
        sprite->setOrigin(16.f, 32.f);
        sprite->reversed = true;
        sprite->resetAnimation();
        break;
    case DOODAD_WATERFALL_2:
    case DOODAD_WATERFALL_3:
    case DOODAD_WATERFALL_4: {
        static const char* const FILES[] = { "doodads/waterfall_1_2.png", "doodads/waterfall_1_3.png",
            "doodads/waterfall_1_4.png" };
        // Relies on the three waterfall kinds having consecutive values in the order of FILES.
        // Index 0, 1 and 2 then give heights of 32, 48 and 64, used for both the body and the
        // frame.
        const int index = doodadType - DOODAD_WATERFALL_2;
        const int h = 32 + 16 * index;
        setBody(16.f, static_cast<float>(h));
        depth = -40;
        sprite = makeSprite({ FILES[index], 16, h, 5, 0.f, 0.f, true }, false);
        invulnerable = true;
        collidesWithEntities = false;
        animating = true;
        break;
    }
    case DOODAD_TREE: {
        setBody(16.f, 16.f);
        // A tree's depth travels as two flag bits that can name just -100, -101 and -102; any
        // other value would reach a copy as -102.
        depth = -100;
        sprite = makeSprite({ "doodads/trees/0.png", 0, 0, 0, 0.f, 0.f, false }, false);
        // The sheet is given as 0 x 0, so the size is read from the texture. A 40 x 60 texture
        // puts the origin at 20, 60, the middle of its lower edge; with no texture the origin
        // stays as it was.
        if (const sf::Texture* texture = sprite->getTexture())
            sprite->setOrigin(texture->getSize().x / 2.f, static_cast<float>(texture->getSize().y));
        collidesWithEntities = false;
        solid = false;
        break;
    }
    case DOODAD_LAST_BOSS_CORPSE_BG:
        setBody(16.f, 16.f);
        depth = -101;
        sprite = makeSprite(
            { "monster/last_boss/environment/corpse_bg.png", 806, 961, 5, 0.f, 0.f, true }, false);
        collidesWithEntities = false;
        solid = false;
        break;
    case DOODAD_LAST_BOSS_DEATH_ANGELS_BG:
        setBody(16.f, 16.f);
        depth = -100;
        sprite = makeSprite(
            { "monster/last_boss/environment/environment_death_angels.png", 1024, 859, 5, 0.f, 0.f, true }, false);
        collidesWithEntities = false;
        solid = false;
        break;
    case DOODAD_WOODEN_BAR:
        setBody(48.f, 16.f);
        sprite = makeSprite({ "doodads/wooden_bar.png", 0, 0, 0, 0.f, 0.f, false }, false);
        invulnerable = true;
        collidesWithEntities = false;
        break;
    case DOODAD_SIGN_POST:
        setBody(16.f, 16.f);
        sprite = makeSprite({ "doodads/signpost.png", 32, 16, 0, 0.f, 0.f, false }, false);
        invulnerable = true;
        collidesWithEntities = false;
        animating = false;
        break;
    case DOODAD_ITEM_PEDESTAL:
        setBody(10.f, 10.f);
        depth = -2;
        hp = maxHp = 5.f;
        sprite = makeSprite({ "doodads/shop_pedestals.png", 16, 32, 0, 0.f, 0.f, false }, false);
        sprite->setPaused(true);
        sprite->setOrigin(8.f, 27.f);
        // An item placed before the set-up is set again here, since the sprite has just been
        // replaced. For that reason this must stay below makeSprite.
        if (pedestalItem)
            setPedestalItem(pedestalItem);
        break;
    case DOODAD_BROOD_SPAWN_EGG:
        setBody(10.f, 11.f);
        depth = 10;
        hp = maxHp = 50.f;
        mass = 10.f;
        forceFactor = 1.f;
        collidesWithTiles = !isHeld();
        isCarryable = true;
        team = 1;
        sprite = makeSprite({ "monster/brood-spawn/egg.png", 16, 16, 5, 0.f, 0.f, true }, false);
        overlaySprite = makeSprite({ "monster/brood-spawn/egg.png", 16, 16, 5, 0.f, 0.f, true }, true);
        hatchTimer = 240;
        hatchTime = 240;
        bounces = true;
        bounceFactorX = 0.3f;
        bounceFactorY = 0.76f;
        dropThroughPlatforms = true;
        break;
    case DOODAD_HALLOWEEN_GRAVEYARD:
        setBody(128.f, 64.f);
        depth = 2;
        sprite = makeSprite({ "doodads/halloween-graveyard.png", 16, 16, 0, 0.f, 0.f, false }, false);
        secondSprite = makeSprite({ "doodads/halloween-pumpkin-patch.png", 17, 14, 0, 0.f, 0.f, false }, false);
        invulnerable = true;
        steppedOnce = false;
        // On a copy this draw is replaced: setEntityState takes the authority's seed from flags2
        // right after the set-up, and clears steppedOnce again when it differs.
        graveyardSeed = static_cast<std::uint32_t>(randomInt());
        break;
    default:
        // The barrel, the count and unknown kinds are plain 16 x 16 props without a look.
        setBody(16.f, 16.f);
        break;
    }

    // Set after the switch, so it holds for all kinds and a value written in a case would be lost.
    poisonResistance = 2;
}
