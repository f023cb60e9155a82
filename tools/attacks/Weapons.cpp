// Every weapon's properties, one row each. A weapon in the hand shows the picture its item shows lying in the
// level: the cell after the item's icon on the weapons sheet, a weapon drawn lying flat with its grip on the
// left and its point to the right, so that the picture's x axis runs along the blade. The anchor is the grip.
// The pacing is the length of one keyframe unit in steps: 3 for daggers and fists, 4 to 5 for swords and clubs,
// 6 to 8 for the heaviest. The hit shapes lie along the picture, from the grip.

#include "attacks/Content.h"
#include "attacks/Motions.h"

#include <string>
#include <utility>
#include <vector>

namespace attackauthor {

namespace {

constexpr const char* WEAPONS = "items/items-weapons.png";

// Behaviour bits of a weapon.
constexpr std::uint16_t GENERIC = 0x1; // may take the generic swing, pogo and spin
constexpr std::uint16_t THROWABLE = 0x2;
constexpr std::uint16_t WAND = 0x4;
constexpr std::uint16_t BOW = 0x8;
constexpr std::uint16_t DRAWN = 0x10; // letting go looses the drawn projectile, without the bow's jump
constexpr std::uint16_t ROD = 0x20;
constexpr std::uint16_t FIST = 0x40;
constexpr std::uint16_t CHARGE_SOUND = 0x80;
constexpr std::uint16_t FLAIL = 0x100;

// A melee weapon: its picture, pacing, hits and the blade (from, to, half width) its hits cover.
struct Melee {
    const char* name;
    int frame; // -1: no picture of its own
    float grip; // x of the grip in the picture
    int pacing;
    int damageMin, damageMax;
    float knockback;
    HitSound sound;
    std::uint16_t flags;
    float from, to, halfWidth;
    bool heavy = false;
    std::uint8_t wandCode = 0;
    std::uint8_t rodBits = 0;
    std::uint16_t stun = 0;
};

// The cells of the weapons sheet are the items' icon cells plus one (the picture in the level).
const std::vector<Melee> MELEE = {
    // daggers: quick and short; a thrown dagger flies back
    { "dagger", 1, 2, 3, 2, 4, 0.8f, HitSound::BLADE, GENERIC | THROWABLE, 2, 10, 2 },
    { "dagger2", 3, 2, 3, 3, 5, 0.8f, HitSound::BLADE, GENERIC | THROWABLE, 2, 11, 2 },
    { "dagger3", 7, 2, 3, 4, 7, 0.6f, HitSound::BLADE, GENERIC | THROWABLE, 2, 11, 2 },
    { "dagger-blink", 11, 2, 3, 4, 6, 0.8f, HitSound::BLADE, GENERIC | THROWABLE, 2, 11, 2 },
    // swords: longer, a stab that can turn into a slash, a fall attack or a spin
    { "sword", 13, 2, 4, 3, 6, 1.2f, HitSound::BLADE, GENERIC, 2, 15, 2.5f },
    { "sword2", 15, 2, 4, 5, 8, 1.2f, HitSound::BLADE, GENERIC, 2, 15, 2.5f },
    { "sword3", 17, 2, 5, 7, 11, 1.6f, HitSound::BLADE, GENERIC, 2, 16, 3 },
    { "sword4", 19, 2, 6, 12, 18, 2.5f, HitSound::BLADE, GENERIC, 2, 18, 3.5f },
    { "sword5", 21, 2, 4, 6, 9, 1.4f, HitSound::BLADE, GENERIC, 2, 15, 2.5f },
    // clubs: blunt, a wider head, a charge that rings when full
    { "club", 37, 2, 5, 3, 5, 2.f, HitSound::BLUNT, CHARGE_SOUND, 6, 14, 3 },
    { "club2", 39, 2, 5, 4, 7, 2.5f, HitSound::BLUNT, CHARGE_SOUND, 8, 14, 3.5f },
    { "club3", 41, 2, 5, 6, 9, 2.5f, HitSound::BLUNT, CHARGE_SOUND, 7, 15, 3.5f },
    { "club4", 43, 2, 6, 8, 12, 3.f, HitSound::BLUNT, CHARGE_SOUND, 8, 16, 4 },
    { "club5", 45, 2, 7, 12, 18, 4.f, HitSound::BLUNT, CHARGE_SOUND, 9, 16, 4.5f, true },
    { "club6", 47, 2, 6, 9, 14, 3.f, HitSound::BLUNT, CHARGE_SOUND, 6, 16, 3.5f },
    // the spear (stabbed or swung): the longest reach, the point only
    { "spear", 87, 1, 5, 4, 8, 1.5f, HitSound::BLADE, 0, 9, 19, 2 },
    // the flail never hits itself: each swing sends out its ball, which carries the damage of these shapes
    { "flail", 49, 2, 6, 5, 9, 2.f, HitSound::BLUNT, FLAIL, 2, 12, 3 },
    // axes: heavy two-handed swings with a wide head
    { "axe", 113, 2, 6, 8, 13, 2.5f, HitSound::BLADE, 0, 7, 16, 5, true },
    { "axe2", 109, 2, 7, 13, 20, 3.5f, HitSound::BLADE, 0, 6, 17, 6, true },
    // wands: a weak knock, the cast is the point
    { "wand-lightning", 61, 2, 5, 1, 2, 0.5f, HitSound::BLUNT, WAND, 2, 11, 2, false, 8 },
    { "wand-fire", 63, 2, 5, 1, 2, 0.5f, HitSound::BLUNT, WAND, 2, 11, 2, false, 2 },
    { "wand-ice", 65, 2, 5, 1, 2, 0.5f, HitSound::BLUNT, WAND, 2, 11, 2, false, 4 },
    { "wand-chaos", 67, 2, 5, 1, 2, 0.5f, HitSound::BLUNT, WAND, 2, 11, 2, false, 31 },
    { "wand-blink", 69, 2, 5, 1, 2, 0.5f, HitSound::BLUNT, WAND, 2, 11, 2, false, 9 },
    { "wand-poison", 71, 2, 5, 1, 2, 0.5f, HitSound::BLUNT, WAND, 2, 11, 2, false, 16 },
    { "wand-dig", 77, 2, 5, 1, 2, 0.5f, HitSound::BLUNT, WAND, 2, 11, 2, false, 1 },
    { "wand-heal", 75, 2, 5, 1, 2, 0.5f, HitSound::BLUNT, WAND, 2, 11, 2, false, 17 },
    // a broken wand is a stick
    { "wand-broken", 73, 2, 5, 1, 2, 0.5f, HitSound::BLUNT, 0, 2, 9, 2 },
    // rods: a charged swing casts their spells
    { "rod-magic", 79, 2, 5, 2, 3, 0.8f, HitSound::BLUNT, ROD, 2, 14, 2, false, 0, 0x01 },
    { "rod-spacer", 81, 2, 5, 2, 3, 0.8f, HitSound::BLUNT, ROD, 2, 14, 2, false, 0, 0x02 },
    { "rod-wave", 83, 2, 5, 2, 3, 0.8f, HitSound::BLUNT, ROD, 2, 14, 2, false, 0, 0x04 },
    // fists: jabs, uppercuts and hammer punches, quickest of all
    { "cqc-caestus", 123, 5, 3, 3, 5, 1.5f, HitSound::BLUNT, FIST, -1, 6, 3 },
    { "cqc-claw", 125, 5, 3, 3, 6, 0.8f, HitSound::BLADE, FIST, -1, 8, 3 },
    { "cqc-qatar", 127, 5, 3, 4, 7, 1.f, HitSound::BLADE, FIST, -1, 9, 2.5f },
    { "unarmed", -1, 0, 3, 1, 2, 0.8f, HitSound::BLUNT, FIST, -1, 5, 3 },
    // the thunder god's hammer
    { "thunder-hammer", 51, 2, 6, 10, 16, 4.f, HitSound::BLUNT, CHARGE_SOUND, 8, 16, 5, true },
    // the skeleton's bare bone
    { "bone-melee", 21, 2, 5, 2, 4, 1.5f, HitSound::BLUNT, 0, 2, 13, 2.5f },
    // the shadow knight's great black sword (its scripts draw it half again as large)
    { "sword-black", 19, 2, 5, 2, 4, 3.f, HitSound::BLADE, 0, 2, 28, 4 },
};

// A weapon that shoots or throws: its picture (or none), pacing, projectile and its damage.
struct Ranged {
    const char* name;
    int frame; // -1: no picture (a thrown item shows itself)
    float grip;
    int pacing;
    int projectile;
    int damageMin, damageMax;
    float knockback;
    float velocity; // -1: by the draw
    std::uint16_t flags;
};

const std::vector<Ranged> RANGED = {
    { "bow", 25, 4, 5, 0, 3, 6, 1.f, -1.f, BOW },
    { "bow2", 27, 4, 6, 0, 6, 10, 1.5f, -1.f, BOW },
    { "xbow", 97, 6, 8, 0, 8, 12, 2.f, 9.f, BOW },
    { "bow-shadow-knight", 27, 4, 5, 0, 4, 8, 1.5f, 8.f, DRAWN },
    { "projectile-bomb", -1, 0, 5, 14, 1, 2, 1.f, -1.f, 0 },
    { "projectile-boomerang", -1, 0, 5, 31, 4, 7, 1.f, -1.f, 0 },
    { "projectile-boomerang-enchanted", -1, 0, 5, 31, 6, 10, 1.f, -1.f, 0 },
    { "projectile-snowball", -1, 0, 5, 15, 1, 2, 0.5f, -1.f, 0 },
    { "projectile-dagger", -1, 0, 5, 16, 4, 8, 1.f, -1.f, 0 },
    { "projectile-boulder", -1, 0, 6, 22, 10, 16, 3.f, 4.5f, 0 },
};

WeaponProperties picture(const char* name, int frame, float grip, int pacing)
{
    WeaponProperties w(name);
    if (frame < 0) {
        w.spriteSheetName.clear();
        w.spriteFrame = 0;
    } else {
        w.spriteSheetName = WEAPONS;
        w.spriteFrame = static_cast<std::uint16_t>(frame);
    }
    w.spriteAnchor = { grip / static_cast<float>(w.spriteWidth), 0.5f };
    w.perFrameDuration = static_cast<std::uint8_t>(pacing);
    return w;
}

} // namespace

void addWeapons(AttackSet& set)
{
    for (const Melee& m : MELEE) {
        WeaponProperties w = picture(m.name, m.frame, m.grip, m.pacing);
        w.typeFlags = m.flags;
        w.heavy = m.heavy;
        w.wandTypeFlags = m.wandCode;
        w.rodTypeFlags = m.rodBits;
        w.shapes.push_back(
            blade(m.from, m.to, m.halfWidth, { m.damageMin, m.damageMax, m.knockback, m.stun, m.sound }));
        set.weapons.insert_or_assign(m.name, std::move(w));
    }
    for (const Ranged& r : RANGED) {
        WeaponProperties w = picture(r.name, r.frame, r.grip, r.pacing);
        w.typeFlags = r.flags;
        w.defaultProjectileType = r.projectile;
        w.projectileDamageMin = r.damageMin;
        w.projectileDamageMax = r.damageMax;
        w.projectileKnockback = r.knockback;
        w.projectileVelocity = r.velocity;
        set.weapons.insert_or_assign(r.name, std::move(w));
    }
}

} // namespace attackauthor
