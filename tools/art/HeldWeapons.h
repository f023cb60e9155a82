// The weapons in the hand: the picture after each weapon's icon on the weapons sheet (the one an item shows
// lying in the level) is the weapon drawn flat, its grip at the left edge's middle and its point to the right.
// The attack scripts turn the picture about the grip, so its x axis must run along the blade.
#pragma once

#include "Canvas.h"

#include <cmath>

namespace art {

// Draws the held picture of cell `frame` of the weapons sheet and gives the main and the trim colour for the
// shading; false for a cell that holds no held weapon (icons, boomerangs, the arm cannon).
inline bool heldWeapon(Canvas& c, int frame, Rgba& main, Rgba& trim)
{
    const Rgba steel = hsv(210, 0.12f, 0.85f), steelD = hsv(215, 0.15f, 0.55f), wood = hsv(28, 0.55f, 0.6f),
               woodD = hsv(25, 0.6f, 0.4f), leather = hsv(20, 0.5f, 0.45f), gold = hsv(45, 0.7f, 0.9f),
               bone = hsv(45, 0.15f, 0.9f);
    const float y = 10.f;
    // A blade from the guard at x0 to the point at x1, hw either side of the middle.
    auto bladeTo = [&](float x0, float x1, float hw, Rgba edge, Rgba hilt) {
        c.rect(0, 9, static_cast<int>(x0) - 1, 3, hilt); // grip
        c.rect(0, 9, 1, 3, gold); // pommel
        c.rect(static_cast<int>(x0) - 1, static_cast<int>(y - hw - 2), 2, static_cast<int>(2 * hw + 4), gold); // guard
        c.rect(static_cast<int>(x0), static_cast<int>(y - hw), static_cast<int>(x1 - x0 - hw), static_cast<int>(2 * hw),
            edge);
        c.triangle(x1 - hw - 0.5f, y - hw, x1, y, x1 - hw - 0.5f, y + hw, edge);
        c.line(x0, y - 0.5f, x1 - hw, y - 0.5f, mix(edge, rgb(255, 255, 255), 0.5f)); // the fuller's shine
        main = edge;
        trim = hilt;
    };
    auto shaft = [&](float x1, Rgba col) {
        c.rect(0, 9, static_cast<int>(x1), 2, col);
        c.rect(0, 11, static_cast<int>(x1), 1, woodD);
    };
    switch (frame) {
    case 1: // dagger
    case 3: // baselard
        bladeTo(4, 12 + (frame == 3), 1.5f, steel, leather);
        return true;
    case 7: // glass blade
        bladeTo(4, 13, 1.5f, hsv(185, 0.35f, 0.95f), leather);
        return true;
    case 11: // blink dagger
        bladeTo(4, 13, 1.5f, hsv(270, 0.35f, 0.9f), hsv(270, 0.5f, 0.5f));
        return true;
    case 13: // copper sword
        bladeTo(4, 17, 2.f, hsv(25, 0.55f, 0.8f), leather);
        return true;
    case 15: // steel sword
        bladeTo(4, 17, 2.f, steel, leather);
        return true;
    case 17: // broad sword
        bladeTo(4, 18, 2.5f, steel, hsv(0, 0.5f, 0.45f));
        return true;
    case 19: // dragon slayer, the shadow knight's sword
        bladeTo(4, 19, 3.f, steelD, hsv(0, 0.6f, 0.4f));
        return true;
    case 21: // bone sword
        bladeTo(4, 17, 2.f, bone, hsv(40, 0.2f, 0.6f));
        return true;
    case 37: // wooden club: thickening towards its head
        c.triangle(0, 9, 16, 7, 0, 11, wood), c.triangle(0, 11, 16, 7, 16, 13, wood);
        c.ellipse(15, y, 3, 3.5f, wood);
        main = wood, trim = woodD;
        return true;
    case 39: // hammer
    case 45: // war hammer
        shaft(14, wood);
        c.rect(frame == 45 ? 11 : 12, frame == 45 ? 4 : 6, frame == 45 ? 7 : 5, frame == 45 ? 12 : 8, steelD);
        c.rect(frame == 45 ? 11 : 12, frame == 45 ? 4 : 6, 1, frame == 45 ? 12 : 8, steel);
        main = steelD, trim = wood;
        return true;
    case 41: // flanged mace
        shaft(12, wood);
        c.ellipse(14.5f, y, 3.5f, 3.f, steel);
        for (int i = 0; i < 3; ++i)
            c.rect(12 + 2 * i, 5, 1, 10, steelD);
        main = steel, trim = wood;
        return true;
    case 43: // morning star
        shaft(11, wood);
        c.disc(14.5f, y, 3.5f, steelD);
        for (int i = 0; i < 8; ++i) {
            const float a = i * 0.785398f;
            c.line(14.5f, y, 14.5f + 5.f * std::cos(a), y + 5.f * std::sin(a), steel);
        }
        main = steelD, trim = wood;
        return true;
    case 47: // bludgeon: a knotted log
        c.rect(0, 9, 8, 3, woodD);
        c.ellipse(12.5f, y, 6.5f, 4.f, wood);
        c.set(11, 8, woodD), c.set(14, 12, woodD);
        main = wood, trim = woodD;
        return true;
    case 49: // flail: handle, chain, spiked ball
        shaft(6, wood);
        for (int x = 7; x < 12; x += 2)
            c.set(x, 10, steel);
        c.disc(15, y, 3.f, steelD);
        c.set(15, 6, steel), c.set(15, 14, steel), c.set(19, 10, steel);
        main = steelD, trim = wood;
        return true;
    case 51: // thunder god's hammer
        shaft(12, hsv(30, 0.4f, 0.45f));
        c.rect(11, 3, 8, 14, hsv(210, 0.4f, 0.7f));
        c.line(13, 5, 16, 10, gold), c.line(16, 10, 14, 15, gold);
        main = hsv(210, 0.4f, 0.7f), trim = gold;
        return true;
    case 85: // spearheaded baton
    case 87: // spear
        shaft(15, wood);
        c.triangle(14, 7, 19.5f, 10, 14, 13, steel);
        main = steel, trim = wood;
        return true;
    case 109: // battle axe: a double head
    case 113: // woodsman's axe: one head
        shaft(17, wood);
        c.triangle(13, 3, 17, 9, 11, 9, steel), c.rect(13, 3, 3, 7, steel);
        if (frame == 109)
            c.triangle(11, 11, 17, 11, 13, 17, steel), c.rect(13, 10, 3, 7, steel);
        main = steel, trim = wood;
        return true;
    case 25: // short bow
    case 27: { // longbow: held upright, the string on the left
        const int half = frame == 27 ? 9 : 7;
        for (int dy = -half; dy <= half; ++dy) {
            const float bulge = 4.f * (1.f - static_cast<float>(dy * dy) / static_cast<float>(half * half));
            c.rect(static_cast<int>(2.f + bulge), static_cast<int>(y) + dy, 2, 1, wood);
        }
        c.line(2, y - half, 2, y + half, rgb(230, 225, 210));
        c.rect(5, 9, 2, 3, leather);
        main = wood, trim = leather;
        return true;
    }
    case 97: // crossbow (loaded)
    case 99: // crossbow (unloaded)
        c.rect(0, 9, 16, 3, wood);
        c.rect(0, 11, 16, 1, woodD);
        c.rect(12, 3, 2, 14, steelD);
        c.line(frame == 97 ? 8 : 12, 3, frame == 97 ? 8 : 12, 17, rgb(230, 225, 210));
        if (frame == 97)
            c.line(8, 9, 18, 9, steel);
        main = wood, trim = steelD;
        return true;
    case 61:
    case 63:
    case 65:
    case 67:
    case 69:
    case 71:
    case 73:
    case 75:
    case 77: { // wands
        const Rgba gem = frame == 73 ? woodD : hsv(static_cast<float>((frame - 61) * 40 % 360), 0.7f, 0.95f);
        c.rect(0, 9, frame == 73 ? 9 : 12, 2, woodD);
        if (frame != 73) {
            c.disc(13.5f, 9.5f, 2.f, gem);
        } else { // snapped off: a pale splintered end and an empty brass band
            c.set(9, 9, wood), c.set(10, 8, hsv(35, 0.3f, 0.85f)), c.set(9, 10, hsv(35, 0.3f, 0.85f));
            c.rect(6, 8, 1, 4, gold);
        }
        main = gem, trim = woodD;
        return true;
    }
    case 79:
    case 81:
    case 83: { // rods
        const Rgba orb = hsv(frame == 79 ? 280.f : frame == 81 ? 190.f : 120.f, 0.6f, 0.9f);
        c.rect(0, 9, 15, 2, steelD);
        c.rect(13, 7, 1, 6, gold);
        c.disc(16.5f, 9.5f, 2.5f, orb);
        main = orb, trim = gold;
        return true;
    }
    case 123:
    case 125:
    case 127: { // caestus, claw, qatar: a fist, bare or armed
        c.ellipse(6, y, 3.5f, 3.f, leather);
        c.rect(4, 7, 1, 6, woodD);
        if (frame == 125)
            for (int i = -1; i <= 1; ++i)
                c.line(9, y + 2.f * i, 13, y + 2.5f * i, steel);
        if (frame == 127)
            c.triangle(9, 8, 15, 10, 9, 12, steel);
        main = frame == 123 ? leather : steel, trim = woodD;
        return true;
    }
    default:
        return false;
    }
}

} // namespace art
