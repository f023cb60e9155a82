// gen_art: writes every image of the game into a gfx folder, from the art manifest.
//
//   gen_art <manifest.tsv> <palettes.json> <font.ttf> <output gfx folder> [<game palettes.json>]
//
// With the fifth argument it also writes the palette database the game reads: each group of palettes.json
// with the colours its sheets, as painted, actually hold. The source lists every colour role of a figure,
// and a group's sheets seldom use them all; a default palette holding colours no sheet has does not match
// the default the palette editor rebuilds from the sheets, and its indices would not be the editor's. So the
// game's default palette is the sheets' own colours in ascending order of their 24-bit value (the order the
// editor builds), and every other palette keeps the colour at the same place, written as the game writes
// the file, so that loading and saving it again changes nothing.
//
// The pictures are drawn from code (figures, tiles, interface pieces, icons, scenery) on the CPU and saved
// as PNG through sf::Image; no window, texture or GL context is involved. Every random choice is seeded
// from the image's name, so two runs write the same bytes. Sheets that belong to a palette group are
// painted with the colours of that group's default palette only, so the game can swap their colours.

#include "art/Abomination.h"
#include "art/ActCreatures.h"
#include "art/BabyDragon.h"
#include "art/Behemoth.h"
#include "art/BossMech.h"
#include "art/BranchCreatures.h"
#include "art/BroodDemon.h"
#include "art/Canvas.h"
#include "art/Casters.h"
#include "art/Chimera.h"
#include "art/Companions.h"
#include "art/Critters.h"
#include "art/DemonCreatures.h"
#include "art/FactoryCreatures.h"
#include "art/Figures.h"
#include "art/FinalBoss.h"
#include "art/GoblinKing.h"
#include "art/GolemBoss.h"
#include "art/IceMage.h"
#include "art/IslandCreatures.h"
#include "art/Manifest.h"
#include "art/Necromancer.h"
#include "art/Palette.h"
#include "art/PlantBoss.h"
#include "art/Scene.h"
#include "art/ShadowKnight.h"
#include "art/SmallCreatures.h"
#include "art/SwarmCreatures.h"
#include "art/Things.h"
#include "art/TowerSerpent.h"
#include "art/WispBoss.h"
#include "art/WormBoss.h"
#include "art/ZombieDragon.h"

#include <SFML/Graphics/Image.hpp>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace art;

namespace {

// ------------------------------------------------------------------------------------------------------------
// Bitmap fonts: glyph rows under marker lines. A red marker opens a glyph (and closes the one before), a blue
// marker closes the last glyph of a row; the first column of the next marker line is red, which is how the
// game measures the row height. Codes 32 to 122, white glyph pixels (the game tints them when drawing).

struct TrueType {
    std::vector<unsigned char> data;
    stbtt_fontinfo info {};
    bool ok = false;
};

bool makeBitmapFont(const TrueType& tt, float pixelHeight, bool outlined, Canvas& out)
{
    const float scale = stbtt_ScaleForPixelHeight(&tt.info, pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&tt.info, &ascent, &descent, &gap);
    const int base = static_cast<int>(std::lround(ascent * scale)) + 2;
    const int cellH = static_cast<int>(std::lround((ascent - descent) * scale)) + 4;
    const int pad = outlined ? 2 : 1;
    struct G {
        int w = 0;
        std::vector<uint8_t> ink; // cellH x w
    };
    std::vector<G> glyphs;
    for (int code = 32; code <= 122; ++code) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&tt.info, code, &adv, &lsb);
        int bw = 0, bh = 0, xo = 0, yo = 0;
        unsigned char* bm = stbtt_GetCodepointBitmap(&tt.info, scale, scale, code, &bw, &bh, &xo, &yo);
        const int advPx = std::max(2, static_cast<int>(std::lround(adv * scale)));
        G g;
        g.w = std::max(advPx, xo + bw) + 2 * pad;
        g.ink.assign(static_cast<size_t>(g.w * cellH), 0);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const int gx = pad + std::max(0, xo) + x, gy = base + yo + y;
                if (gx >= 0 && gx < g.w && gy >= 0 && gy < cellH && bm[y * bw + x] >= 110)
                    g.ink[static_cast<size_t>(gy * g.w + gx)] = 1;
            }
        stbtt_FreeBitmap(bm, nullptr);
        glyphs.push_back(std::move(g));
    }
    // pack into rows no wider than 256 pixels
    const int maxW = 256;
    std::vector<std::vector<int>> rows(1);
    int x = 0;
    for (int i = 0; i < static_cast<int>(glyphs.size()); ++i) {
        if (x + glyphs[static_cast<size_t>(i)].w + 1 > maxW && !rows.back().empty())
            rows.emplace_back(), x = 0;
        rows.back().push_back(i);
        x += glyphs[static_cast<size_t>(i)].w;
    }
    if (rows.size() < 2) { // the row height is read from the second marker line, so keep at least two
        rows.emplace_back();
        rows.back().push_back(rows.front().back());
        rows.front().pop_back();
    }
    int width = 0;
    for (const auto& r : rows) {
        int w = 1;
        for (int i : r)
            w += glyphs[static_cast<size_t>(i)].w;
        width = std::max(width, w);
    }
    out = Canvas(width, static_cast<int>(rows.size()) * (cellH + 1));
    out.unclip();
    const Rgba red = rgb(255, 0, 0), blue = rgb(0, 0, 255), white = rgb(255, 255, 255), black = rgb(0, 0, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int marker = static_cast<int>(r) * (cellH + 1);
        int gx = 0;
        for (int i : rows[r]) {
            const G& g = glyphs[static_cast<size_t>(i)];
            out.set(gx, marker, red);
            for (int y = 0; y < cellH; ++y)
                for (int xx = 0; xx < g.w; ++xx) {
                    auto inkAt = [&](int a, int b) {
                        return a >= 0 && b >= 0 && a < g.w && b < cellH && g.ink[static_cast<size_t>(b * g.w + a)];
                    };
                    if (inkAt(xx, y))
                        out.set(gx + xx, marker + 1 + y, white);
                    else if (outlined && (inkAt(xx - 1, y) || inkAt(xx + 1, y) || inkAt(xx, y - 1) || inkAt(xx, y + 1)))
                        out.set(gx + xx, marker + 1 + y, black);
                }
            gx += g.w;
        }
        out.set(gx, marker, blue);
    }
    return true;
}

// ------------------------------------------------------------------------------------------------------------
// Figures

std::string playerAct(const std::string& act, bool& holding)
{
    holding = act.rfind("holding_", 0) == 0;
    return holding ? act.substr(8) : act;
}

void drawPlayer(Frame& fr, const std::string& cls, const std::string& actIn)
{
    bool holding = false;
    const std::string act = playerAct(actIn, holding);
    const float W = static_cast<float>(fr.w), H = static_cast<float>(fr.h);
    if (act == "skull_wraith") {
        const float bob = std::sin(fr.phase()) * 1.5f;
        fr.c.disc(W * 0.5f, H * 0.45f + bob, W * 0.28f, fr.p[BODY_L]);
        fr.c.rect(
            static_cast<int>(W * 0.35f), static_cast<int>(H * 0.6f + bob), static_cast<int>(W * 0.3f), 3, fr.p[BODY_L]);
        fr.c.set(static_cast<int>(W * 0.4f), static_cast<int>(H * 0.45f + bob), fr.p[PUPIL]);
        fr.c.set(static_cast<int>(W * 0.62f), static_cast<int>(H * 0.45f + bob), fr.p[PUPIL]);
        fr.c.softDisc(W * 0.5f, H * 0.8f + bob, W * 0.25f, withAlpha(fr.p[GLOW], 160));
        fr.c.outline();
        return;
    }
    Build b = classBuild(cls, act == "portrait_small" ? 44.0f : 17.0f);
    // The poses of attacks hold no weapon: the weapon draws itself in the hand while its script runs.
    for (const char* attack : { "stab", "swing", "swing_two_handed_base", "swing_two_handed_arms", "aim", "aim_arm",
             "aim_walk", "throw_charge", "throw_arm", "throw_launch", "pogo" })
        if (act == attack)
            b.weapon = W_NONE;
    Pose p = poseFor(act == "portrait_small" ? "idle" : act, fr, holding);
    float footX = W * 0.5f - 1, ground = H - 1;
    if (act == "portrait_small") {
        ground = H + 20;
        footX = W * 0.42f;
        fr.c.rect(0, 0, fr.w, fr.h, fr.p[ACC_D]);
        fr.c.frame(0, 0, fr.w, fr.h, fr.p[OUTLINE]);
    } else if (act == "aim_arm" || act == "throw_arm" || act == "swing_two_handed_arms") {
        p.armsOnly = true;
        if (act == "aim_arm")
            p.armF = 1.57f, p.elbowF = 0;
        if (act == "swing_two_handed_arms")
            p.armF = 3.0f - 3.0f * fr.prog(), p.elbowF = 0.1f;
    } else if (act == "swing_two_handed_base") {
        p = poseFor("swing", fr, false);
        p.noArmF = true;
    } else if (act == "crawl_ledge") {
        ground = H * 0.5f + 10;
    } else if (act == "dead" || act == "hurt_ground" || act == "dead_no_head") {
        footX = W * 0.5f + 6;
        p.rot = -1.57f;
        p.armF = 2.4f;
    }
    if (b.weapon == W_BOW && (act == "aim" || act == "aim_walk"))
        p.noArmF = true;
    Humanoid(b, p, fr, footX, ground).draw();
    if (act == "portrait_small") {
        fr.c.frame(0, 0, fr.w, fr.h, fr.p[OUTLINE]);
    }
}

void drawDamsel(Frame& fr, const std::string& kind, const std::string& act)
{
    Build b;
    b.height = static_cast<float>(fr.h) * 0.62f;
    b.headR = b.height * 0.2f;
    b.torsoW = b.height * 0.12f;
    b.limb = 0.7f;
    b.robe = true;
    b.hair = ACC;
    if (kind == "fairy" || kind == "angel")
        b.wings = true;
    if (kind == "demon")
        b.hat = HAT_HORNS, b.tail = true;
    if (kind == "dryad")
        b.hat = HAT_LEAVES;
    if (kind == "angel")
        b.hat = HAT_CROWN;
    std::string a = act;
    if (act == "cornered")
        a = "duck";
    else if (act == "onback" || act == "ledgeback")
        a = "dead";
    else if (act == "caged_help")
        a = "cast";
    else if (act == "pickup")
        a = "hang";
    else if (act == "caged")
        a = "idle";
    Pose p = poseFor(a, fr, false);
    if (act == "onback")
        p.rot = -1.57f;
    if (act == "caged_help")
        p.glow = 0;
    Humanoid(b, p, fr, fr.w * 0.5f, fr.h - 1.0f).draw();
    if (act == "caged" || act == "caged_help") {
        for (int x = 1; x < fr.w; x += 3)
            fr.c.rect(x, 0, 1, fr.h, fr.p[METAL]);
        fr.c.rect(0, 0, fr.w, 1, fr.p[METAL_D]);
        fr.c.rect(0, fr.h - 1, fr.w, 1, fr.p[METAL_D]);
    }
}

void drawDog(Frame& fr, const std::string& act)
{
    if (act == "target_indicator") {
        fr.c.triangle(1, 1, fr.w - 1.0f, 1, fr.w * 0.5f, fr.h - 1.0f, fr.p[ACC_L]);
        fr.c.triangle(fr.w * 0.3f, 2, fr.w * 0.7f, 2, fr.w * 0.5f, fr.h * 0.6f, fr.p[ACC]);
        fr.c.set(fr.w / 2, 2, fr.p[EYE]);
        fr.c.set(fr.w / 2, static_cast<int>(fr.h * 0.45f), fr.p[ACC_D]);
        fr.c.outline();
        return;
    }
    std::string a = "idle";
    if (act == "walk")
        a = "walk";
    else if (act == "bite" || act == "spin_attack")
        a = "attack";
    else if (act == "jump" || act == "jump_attack")
        a = "jump";
    else if (act == "death" || act == "sleeping")
        a = "dead";
    else if (act == "hurt")
        a = "hurt";
    drawBeast(fr, "dog", a);
}

// Whether anything of a frame's drawing lies in its top row.
bool touchesTop(const Frame& fr)
{
    for (int x = 0; x < fr.w; ++x)
        if (fr.c.get(x, 0).a != 0)
            return true;
    return false;
}

void drawCreature(Frame& fr, const Entry& e)
{
    const std::string shape = e.hint("shape");
    std::string act = e.hint("act", "idle");
    // the small cave creatures are painted pose by pose from the sheet's name
    if (shape == "cavebat")
        return drawCaveBat(fr, e.name);
    if (shape == "rocklarva")
        return drawCrawler(fr, e.name);
    if (shape == "caverat")
        return drawRat(fr, e.name);
    if (shape == "hen")
        return drawChicken(fr, e.name);
    if (shape == "bomber")
        return drawBomber(fr, e.name);
    if (shape == "lurker")
        return drawLurker(fr, e.name);
    if (shape == "piranha")
        return drawPiranha(fr, e.name, e.hint("lure") == "1");
    if (shape == "minnow")
        return drawMinnow(fr, e.name);
    if (shape == "mimic")
        return drawMimic(fr, e.name);
    // and so are the creatures of the deeper floors
    if (shape == "stonegolem")
        return drawGolem(fr, e.name);
    if (shape == "harpy")
        return drawHarpy(fr, e.name);
    if (shape == "witchhand")
        return drawHand(fr, e.name);
    if (shape == "floatghost")
        return drawGhost(fr, e.name);
    if (shape == "shambler")
        return drawZombie(fr, e.name);
    if (shape == "bonesword" || shape == "bonemage")
        return drawBones(fr, e.name, shape == "bonemage");
    if (shape == "cavespider")
        return drawSpider(fr, e.name);
    if (shape == "flytrap")
        return has(e.name, "head") ? drawPlantHead(fr, e.name) : has(e.name, "stem") ? drawPlantStem(fr, false) : drawPlantBase(fr);
    if (shape == "vine")
        return has(e.name, "head") ? drawVineTip(fr) : has(e.name, "stem") ? drawPlantStem(fr, true) : drawVineSeed(fr);
    if (shape == "spriggan")
        return drawSpriggan(fr, e.name, "");
    if (shape == "wisplight")
        return drawWisp(fr);
    if (shape == "familiar")
        return drawFamiliar(fr, e.name);
    if (shape == "islandflea")
        return island::drawFleaman(fr, e.name);
    if (shape == "rockswooper")
        return island::drawSwooper(fr, e.name);
    if (shape == "juggernaut")
        return island::drawJuggernaut(fr, e.name);
    if (shape == "firetortoise")
        return island::drawTortoise(fr, e.name);
    if (shape == "tikimask")
        return branch::drawTikiMan(fr, e.name);
    if (shape == "sharkman")
        return branch::drawFishMan(fr, e.name);
    if (shape == "demoncultist")
        return demon::drawCultist(fr, e.name);
    if (shape == "demonarmor")
        return demon::drawDemonArmor(fr, e.name);
    if (shape == "demonhound")
        return demon::drawDemonDog(fr, e.name);
    if (shape == "goblinking")
        return goblinking::drawGoblinKing(fr, e.name);
    if (shape == "minimech")
        return factory::drawMiniMech(fr, e.name);
    if (shape == "flyingmech")
        return factory::drawFlyingMech(fr, e.name);
    if (shape == "robosamurai")
        return factory::drawMechGrunt(fr, e.name);
    if (shape == "floater")
        return swarm::drawFloater(fr, e.name);
    if (shape == "pumpkinbeast")
        return swarm::drawPumpkin(fr, e.name);
    if (shape == "elemage")
        return drawElementalMage(fr, e.name);
    if (shape == "towerbug")
        return drawTowerBug(fr, e.name);
    if (shape == "babydragon")
        return dragon::drawBabyDragon(fr, e.name);
    if (shape == "plantboss")
        return plantboss::drawPlantBoss(fr, e.name);
    if (shape == "golemboss")
        return golemboss::drawGolemBoss(fr, e.name);
    if (shape == "abomination")
        return abomination::drawAbomination(fr, e.name);
    if (shape == "wispqueen")
        return wispboss::drawWispBoss(fr);
    if (shape == "zombiedragon")
        return zombiedragon::drawZombieDragon(fr, e.name);
    if (shape == "necromancer")
        return necromancer::drawNecromancer(fr, e.name);
    if (shape == "brooddemon")
        return brooddemon::drawBroodDemon(fr, e.name);
    if (shape == "icemage")
        return icemage::drawIceMage(fr, e.name);
    if (shape == "shadowknight")
        return shadowknight::drawShadowKnight(fr, e.name);
    if (shape == "towerserpent")
        return towerserpent::drawTowerSerpent(fr, e.name);
    if (shape == "chimera")
        return chimera::drawChimera(fr, e.name);
    if (shape == "lostwanderer" || shape == "finaldemon")
        return finalboss::drawFinalBoss(fr, e.name);
    if (has(e.name, "active") || has(e.name, "transform") || has(e.name, "alert"))
        act = "attack"; // a woken mimic shows its teeth, an alerted drone its red eye
    // A sheet wider or taller than the figure's standing sheet (an attack with room for the swing) names the
    // standing figure's height and where its feet stand, so the figure keeps its size and place when the game
    // switches sheets.
    float H = std::min(static_cast<float>(fr.h) * 0.82f, static_cast<float>(fr.w) * 1.15f);
    if (!e.hint("figh").empty())
        H = std::stof(e.hint("figh"));
    Build b;
    if (creatureBuild(shape, H, b)) {
        // the file name may be more precise than the act hint (stab, throw, shoot)
        std::string base = e.name.substr(e.name.rfind('/') + 1);
        base = base.substr(0, base.size() - 4);
        const std::string a = (act == "attack" || act == "cast" || act == "walk" || act == "jump") ? base : act;
        Pose p = poseFor(a, fr, false);
        if (act == "dead")
            p = poseFor("dead", fr, false);
        if (shape == "golem" || shape == "brute")
            p.lean += 0.1f;
        // a falling figure tips over backwards from its feet: the feet move towards the frame's right edge as it
        // goes down, so that the lying body and its head stay inside the frame
        float footX = e.hint("footx").empty() ? fr.w * 0.5f - 1 : std::stof(e.hint("footx"));
        if (act == "dead") {
            const float k = fr.n > 1 ? std::min(1.0f, fr.prog() * 1.6f) : 1.0f;
            footX = std::min(fr.w - 3.0f, footX + b.height * 0.45f * k);
        }
        // Tipping back from the feet lifts what sticks out in front of the head (a crest, a snout, a mask): a
        // hurt or falling figure tips a little less until nothing of it reaches the top row of its frame.
        const bool tips = act == "hurt" || act == "dead";
        for (int tries = 0;; ++tries) {
            Humanoid(b, p, fr, footX, fr.h - 1.0f).draw();
            if (!tips || tries == 6 || !touchesTop(fr))
                break;
            for (int y = 0; y < fr.h; ++y)
                for (int x = 0; x < fr.w; ++x)
                    fr.c.set(x, y, Rgba {});
            p.rot *= 0.8f;
        }
        return;
    }
    drawBeast(fr, shape, act);
}

void drawPart(Frame& fr, const Entry& e)
{
    const std::string look = e.hint("look"), shape = e.hint("shape");
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    if (shape == "spriggan")
        return drawSpriggan(fr, e.name, look);
    if (shape == "sharkman")
        return branch::drawFishMan(fr, e.name);
    if (shape == "caveworm")
        return wormboss::drawWormBoss(fr, look);
    if (shape == "plantboss")
        return plantboss::drawPlantBoss(fr, e.name);
    if (shape == "abomination")
        return abomination::drawAbominationPart(fr, look);
    if (shape == "behemoth")
        return behemoth::drawBehemoth(fr, look);
    if (shape == "shadowknight")
        return shadowknight::drawShadowKnight(fr, e.name);
    if (shape == "bossmech")
        return bossmech::drawBossMech(fr, e.name);
    if (shape == "towerserpent")
        return towerserpent::drawTowerSerpent(fr, e.name);
    if (shape == "chimera")
        return chimera::drawChimera(fr, e.name);
    if (shape == "finaldemon")
        return finalboss::drawFinalBoss(fr, e.name);
    const float w = static_cast<float>(fr.w), h = static_cast<float>(fr.h), cx = w * 0.5f, cy = h * 0.5f,
                ph = fr.phase();
    if (look == "head" || look == "head_idle" || look == "head_open" || look == "head_wounded") {
        c.disc(cx, cy, w * 0.38f, P[BODY]);
        c.disc(cx - w * 0.08f, cy - h * 0.1f, w * 0.18f, P[BODY_L]);
        c.rect(static_cast<int>(cx + w * 0.12f), static_cast<int>(cy - h * 0.12f), 2, 2, P[EYE]);
        if (look != "head_idle")
            c.rect(static_cast<int>(cx + w * 0.1f), static_cast<int>(cy + h * 0.1f), static_cast<int>(w * 0.25f), 2,
                P[PUPIL]);
    } else if (look == "body" || look == "body_segment" || look == "tail_segments" || look == "snake_body"
        || look == "tendril-mid") {
        const float r = w * (look == "tail_segments" ? 0.25f : 0.36f) * (1 - 0.05f * (fr.f % 4));
        c.disc(cx, cy, r, P[BODY]);
        c.disc(cx - r * 0.3f, cy - r * 0.3f, r * 0.4f, P[BODY_L]);
        c.ellipse(cx, cy + r * 0.55f, r * 0.6f, r * 0.25f, P[ACC]); // the paler belly scales
        c.set(static_cast<int>(cx - r * 0.4f), static_cast<int>(cy - r * 0.4f), P[ACC_L]);
    } else if (look == "arm" || look == "extended_arm" || look == "aimarm") {
        c.limb(cx - w * 0.3f, cy, cx + w * 0.3f, cy + std::sin(ph) * 2, std::max(1.0f, w * 0.08f), P[BODY]);
        c.disc(cx + w * 0.3f, cy + std::sin(ph) * 2, std::max(1.5f, w * 0.1f), P[BODY_L]);
        c.disc(cx + w * 0.18f, cy + std::sin(ph) * 1.6f, std::max(1.0f, w * 0.06f), P[ACC]); // a band at the wrist
        c.set(static_cast<int>(cx + w * 0.34f), static_cast<int>(cy + std::sin(ph) * 2), P[ACC_L]);
    } else if (look == "fist") {
        c.ellipse(cx, cy, w * 0.35f, h * 0.3f, P[BODY]);
        for (int i = 0; i < 4; ++i) {
            c.disc(cx + w * 0.25f, cy - h * 0.2f + i * h * 0.13f, w * 0.07f, P[BODY_L]);
            c.set(static_cast<int>(cx + w * 0.2f), static_cast<int>(cy - h * 0.14f + i * h * 0.13f), P[PUPIL]);
        }
        c.ellipse(cx - w * 0.1f, cy + h * 0.12f, w * 0.15f, h * 0.08f, P[ACC]);
    } else if (look == "eye" || look == "eye-shine" || look == "eye-lid") {
        if (look == "eye") {
            c.ellipse(cx, cy, w * 0.45f, h * 0.35f, P[EYE]);
            c.disc(cx + std::sin(ph) * w * 0.1f, cy, w * 0.24f, P[GLOW]); // the iris
            c.disc(cx + std::sin(ph) * w * 0.1f, cy, w * 0.14f, P[PUPIL]);
            c.set(static_cast<int>(cx + std::sin(ph) * w * 0.1f - w * 0.08f), static_cast<int>(cy - h * 0.08f), P[METAL_L]);
        } else if (look == "eye-lid") {
            const float ly = cy - h * 0.2f * (1 - fr.prog()), lh = h * 0.38f * fr.prog() + 1;
            c.ellipse(cx, ly, w * 0.47f, lh, P[BODY_D]);
            c.ellipse(cx, ly - lh * 0.3f, w * 0.4f, lh * 0.5f, P[BODY]);
            c.rect(static_cast<int>(cx - w * 0.4f), static_cast<int>(ly + lh * 0.7f), static_cast<int>(w * 0.8f), 1, P[PUPIL]);
            for (int i = 0; i < 3; ++i) // lashes
                c.set(static_cast<int>(cx - w * 0.25f + i * w * 0.25f), static_cast<int>(ly + lh * 0.7f) + 1, P[ACC_D]);
        } else {
            c.rect(static_cast<int>(cx - 2), static_cast<int>(cy - 3), 2, 2, P[EYE]);
            c.set(static_cast<int>(cx - 2), static_cast<int>(cy - 3), P[METAL_L]);
            c.set(static_cast<int>(cx), static_cast<int>(cy - 1), P[GLOW]);
            c.set(static_cast<int>(cx + 1), static_cast<int>(cy), withAlpha(P[GLOW], 140));
            c.set(static_cast<int>(cx - 3), static_cast<int>(cy - 4), withAlpha(P[EYE], 120));
            return; // a shine over the eye: no outline
        }
    } else if ((look == "beam" || look == "beam_top") && shape != "mech") {
        // a column of energy fired downwards: the body tiles from frame to frame (its edges ripple with the row,
        // not the frame boundary), a hot white core, and sparks that climb it; the head is a flaring muzzle that
        // narrows into the column at its bottom
        const float half = w * 0.22f;
        const bool head = look == "beam_top";
        for (int y = 0; y < fr.h; ++y) {
            const float row = static_cast<float>(y);
            float r = half + std::sin((row + fr.f * 5.33f) * PI / 8.f) * 1.5f;
            if (head) // the muzzle: wide and round at the top, the column's width at the bottom
                r = half + (w * 0.46f - half) * std::pow(1.f - row / h, 1.6f);
            const float left = cx - r, right = cx + r;
            c.rect(static_cast<int>(left), y, std::max(1, static_cast<int>(right - left)), 1, withAlpha(P[GLOW], 170));
            c.rect(static_cast<int>(left + r * 0.3f), y, std::max(1, static_cast<int>(r * 1.4f)), 1, P[GLOW]);
            c.rect(static_cast<int>(cx - r * 0.35f), y, std::max(1, static_cast<int>(r * 0.7f)), 1, P[ACC_L]);
            c.rect(static_cast<int>(cx - r * 0.15f), y, std::max(1, static_cast<int>(r * 0.3f)), 1, rgb(255, 250, 255));
        }
        for (int i = 0; i < 4; ++i) { // sparks climbing the column
            const int sy = (fr.h - 1) - ((fr.f * 5 + i * 7) % fr.h);
            const int sx = static_cast<int>(cx + std::sin(i * 2.3f + fr.f) * half * 0.9f);
            c.set(sx, sy, rgb(255, 255, 255));
            c.set(sx, std::min(fr.h - 1, sy + 1), withAlpha(P[ACC_L], 200));
        }
        if (head) { // the bright eye of the muzzle
            c.softDisc(cx, h * 0.3f, w * 0.2f, withAlpha(rgb(255, 255, 255), 220));
            c.disc(cx, h * 0.3f, w * 0.08f, rgb(255, 255, 255));
        }
        return;
    } else if (look == "beam") {
        // the mech's horizontal beam in segments of one tile: 0 the muzzle, 1 the body, 2 the end that splashes
        // on the wall; 3 to 5 the same on the flicker steps, hotter and thicker. The body's edges ripple with
        // the column so that segments join.
        const int part = fr.f % 3;
        const bool hot = fr.f >= 3;
        const float half = h * (hot ? 0.3f : 0.24f);
        for (int x = 0; x < fr.w; ++x) {
            const float col = static_cast<float>(x);
            float r = half + std::sin(col * PI / 4.f + (hot ? PI / 2.f : 0.f)) * 0.8f;
            if (part == 0) // the muzzle swells out of the emitter
                r *= 0.5f + 0.5f * std::min(1.f, col / (w * 0.5f));
            const int top = static_cast<int>(cy - r), height = std::max(1, static_cast<int>(2.f * r));
            c.rect(x, top, 1, height, withAlpha(P[GLOW], 150 + static_cast<int>(40 * std::sin(col * PI / 4.f))));
            c.rect(x, static_cast<int>(cy - r * 0.6f), 1, std::max(1, static_cast<int>(r * 1.2f)), P[GLOW]);
            c.rect(x, static_cast<int>(cy - r * 0.25f), 1, std::max(1, static_cast<int>(r * 0.5f)),
                hot ? rgb(255, 255, 255) : P[ACC_L]);
        }
        if (part == 0) // the emitter's flare
            c.softDisc(w * 0.15f, cy, h * 0.35f, withAlpha(rgb(255, 255, 255), hot ? 230 : 170));
        if (part == 2) { // the splash on the wall: a bright disc with sparks thrown back
            c.softDisc(w * 0.8f, cy, h * 0.4f, withAlpha(P[GLOW], 230));
            c.disc(w * 0.85f, cy, h * 0.18f, rgb(255, 255, 255));
            for (int i = 0; i < 3; ++i)
                c.set(static_cast<int>(w * 0.55f - i * 2), static_cast<int>(cy - h * 0.35f + i * h * 0.3f),
                    rgb(255, 255, 255));
        }
        for (int x = (fr.f * 3) % 5; x < fr.w; x += 5)
            c.set(x, static_cast<int>(cy), rgb(255, 255, 255));
        return;
    } else if (look == "energy") {
        // a beam: soft edges, the glowing body, a hot core, and sparks that run along it over the frames
        c.rect(0, static_cast<int>(cy - h * 0.3f), fr.w, static_cast<int>(h * 0.6f), P[GLOW]);
        c.rect(0, static_cast<int>(cy - h * 0.3f), fr.w, 1, withAlpha(P[GLOW], 150));
        c.rect(0, static_cast<int>(cy + h * 0.3f) - 1, fr.w, 1, withAlpha(P[GLOW], 150));
        c.rect(0, static_cast<int>(cy - h * 0.18f), fr.w, 1, P[ACC_L]);
        c.rect(0, static_cast<int>(cy - h * 0.1f), fr.w, std::max(1, static_cast<int>(h * 0.2f)), P[EYE]);
        for (int x = (fr.f * 3) % 7; x < fr.w; x += 7)
            c.set(x, static_cast<int>(cy), P[METAL_L]);
        return;
    } else if (has(look, "web")) {
        for (int i = 0; i < 8; ++i) {
            const float a = i * PI / 4;
            c.line(cx, cy, cx + std::cos(a) * w * 0.48f, cy + std::sin(a) * h * 0.48f, withAlpha(P[METAL_L], 220));
        }
        c.ring(cx, cy, w * 0.3f, 1, withAlpha(P[METAL_L], 220));
        c.ring(cx, cy, w * 0.15f, 1, withAlpha(P[METAL], 200));
        c.ring(cx, cy, w * 0.44f, 1, withAlpha(P[METAL], 160));
        c.disc(cx, cy, 1, withAlpha(P[METAL_D], 230)); // the knot at the centre
        for (int i = 0; i < 8; i += 2)
            c.set(static_cast<int>(cx + std::cos(i * PI / 4) * w * 0.3f), static_cast<int>(cy + std::sin(i * PI / 4) * h * 0.3f),
                P[METAL_L]); // dew
        return;
    } else if (has(look, "egg")) {
        const int shell = has(look, "explosive") ? ACC : BODY_L;
        c.ellipse(cx, cy + h * 0.1f, w * 0.3f, h * 0.38f, P[shell]);
        c.ellipse(cx + w * 0.06f, cy + h * 0.25f, w * 0.2f, h * 0.18f, P[shell == ACC ? ACC_D : BODY]);
        c.set(static_cast<int>(cx), static_cast<int>(cy), P[BODY_D]);
        c.set(static_cast<int>(cx - w * 0.12f), static_cast<int>(cy - h * 0.1f), P[EYE]); // a glint
        c.set(static_cast<int>(cx + w * 0.1f), static_cast<int>(cy + h * 0.05f), P[GLOW]); // something stirs inside
    } else if (has(look, "weight")) {
        c.disc(cx, cy, w * 0.4f, P[BODY_D]);
        c.rect(static_cast<int>(cx - w * 0.4f), static_cast<int>(cy), static_cast<int>(w * 0.8f), 2, P[METAL]); // iron band
        c.disc(cx - 2, cy - 2, w * 0.15f, P[BODY]);
        c.set(static_cast<int>(cx - 3), static_cast<int>(cy - 3), P[BODY_L]);
        c.set(static_cast<int>(cx + w * 0.2f), static_cast<int>(cy), P[METAL_L]);
    } else if (has(look, "overlay")) {
        c.ring(cx, cy, w * (0.3f + 0.15f * std::sin(ph)), 1, P[GLOW]);
        c.ring(cx, cy, w * (0.22f + 0.15f * std::sin(ph)), 1, withAlpha(P[GLOW], 150));
        c.ring(cx, cy, w * (0.38f + 0.15f * std::sin(ph)), 1, withAlpha(P[GLOW], 90));
        for (int i = 0; i < 4; ++i) { // sparks on the ring
            const float a = ph + i * PI / 2;
            c.set(static_cast<int>(cx + std::cos(a) * w * 0.3f), static_cast<int>(cy + std::sin(a) * w * 0.3f), P[EYE]);
            c.set(static_cast<int>(cx + std::cos(a + 0.4f) * w * 0.38f), static_cast<int>(cy + std::sin(a + 0.4f) * w * 0.38f),
                P[METAL_L]);
        }
        return;
    } else if (has(look, "tendril")) {
        c.triangle(0, cy - 2, 0, cy + 2, w - 1, cy, P[BODY_L]);
        c.line(0, cy + 1, w * 0.7f, cy + 0.5f, P[BODY]);
        c.rect(static_cast<int>(w * 0.7f), static_cast<int>(cy), 2, 1, P[ACC]);
        c.set(0, static_cast<int>(cy), P[ACC_D]);
    } else {
        c.disc(cx, cy, w * 0.35f, P[BODY]);
        c.disc(cx - w * 0.1f, cy - h * 0.1f, w * 0.15f, P[BODY_L]);
        c.ellipse(cx, cy + h * 0.18f, w * 0.22f, h * 0.1f, P[ACC]);
        c.set(static_cast<int>(cx + w * 0.15f), static_cast<int>(cy - h * 0.05f), P[EYE]);
    }
    c.outline();
}

// ------------------------------------------------------------------------------------------------------------

struct Job {
    const Entry* e;
};

class Generator {
public:
    Generator(const PaletteBook& book, const TrueType& tt, std::filesystem::path outDir)
        : book(book)
        , tt(tt)
        , outDir(std::move(outDir))
    {
    }

    bool make(const Entry& e, std::string& err)
    {
        Canvas c;
        if (e.kind == "font") {
            const bool small = e.hint("font") == "small";
            if (!tt.ok) {
                err = "no font for " + e.name;
                return false;
            }
            makeBitmapFont(tt, small ? 11.0f : 14.0f, e.hint("outline") == "1", c);
        } else {
            const int cols = e.cols > 0 ? e.cols : e.frames;
            const int rows = (e.frames + cols - 1) / cols;
            c = Canvas(e.fw * cols, e.fh * rows);
            const Colours pal = colours(e);
            Rng rng(e.name);
            for (int f = 0; f < e.frames; ++f) {
                const int x = (f % cols) * e.fw, y = (f / cols) * e.fh;
                c.clip(x, y, e.fw, e.fh);
                c.origin(x, y);
                drawFrame(c, e, pal, f, rng);
                shade(c, e, pal);
            }
            c.unclip();
            c.origin(0, 0);
        }
        // A sheet of a palette group is swapped colour for colour against the group's default palette: a highlight
        // or a blend drawn in another colour takes the nearest colour of that palette (its own alpha kept).
        const Colours* swapped = e.hint("pal").empty() ? nullptr : book.find(e.hint("pal"), "");
        sf::Image img;
        img.create(static_cast<unsigned>(c.w()), static_cast<unsigned>(c.h()), sf::Color::Transparent);
        for (int y = 0; y < c.h(); ++y)
            for (int x = 0; x < c.w(); ++x) {
                Rgba p = c.pixels()[static_cast<size_t>(y * c.w() + x)];
                if (!p.a)
                    continue;
                if (swapped)
                    p = nearestOf(*swapped, p);
                img.setPixel(static_cast<unsigned>(x), static_cast<unsigned>(y), sf::Color(p.r, p.g, p.b, p.a));
            }
        const std::filesystem::path target = outDir / e.name;
        if (!img.saveToFile(target.string())) {
            err = "cannot write " + target.string();
            return false;
        }
        return true;
    }

private:
    // The colour of the palette nearest to p (by the sum of squared channel differences), with p's alpha.
    static Rgba nearestOf(const Colours& palette, Rgba p)
    {
        Rgba best = p;
        long bestDistance = -1;
        for (const Rgba& q : palette.c) {
            const long dr = static_cast<long>(q.r) - p.r, dg = static_cast<long>(q.g) - p.g,
                       db = static_cast<long>(q.b) - p.b;
            const long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = Rgba { q.r, q.g, q.b, p.a };
            }
        }
        return best;
    }

    // Things that stand in the world get light from above on every part they are drawn of: palette-swapped
    // figures along their role ramps, the rest in free colours. Backdrops, tiles and interface pieces keep
    // their flat look.
    static void shade(Canvas& c, const Entry& e, const Colours& pal)
    {
        const std::string& k = e.kind;
        if (k == "player" || k == "dog" || k == "creature" || k == "part") {
            if (e.hint("act") == "portrait_small")
                return;
            c.bevel([&](Rgba col, int step) { return roleTone(pal, col, step); });
        } else if (k == "damsel") {
            const Colours dp = coloursFromHue(std::stof(e.hint("hue", "0")));
            c.bevel([&](Rgba col, int step) { return roleTone(dp, col, step); });
        } else if (k == "object" || k == "trap" || k == "shrine" || k == "projectile"
            || (k == "texture" && (e.name.rfind("traps/", 0) == 0 || e.name.rfind("doodads/", 0) == 0))) {
            c.bevel(freeTone);
        }
    }

    Colours colours(const Entry& e) const
    {
        if (e.kind == "player" || e.kind == "dog") {
            const std::string group = e.kind == "dog" ? "player_pet" : "player_" + e.hint("class");
            if (const Colours* c = book.find(group, e.hint("palette", "1")))
                return *c;
        }
        const std::string group = e.hint("pal");
        if (!group.empty())
            if (const Colours* c = book.find(group, ""))
                return *c;
        float hue = 0;
        try {
            hue = std::stof(e.hint("hue", "0"));
        } catch (...) {
        }
        return coloursFromHue(hue);
    }

    void drawFrame(Canvas& c, const Entry& e, const Colours& pal, int f, Rng& rng)
    {
        Frame fr { c, pal, e.fw, e.fh, f, e.frames };
        Cell cell { c, e.fw, e.fh, f, e.frames, rng };
        const std::string& k = e.kind;
        if (k == "player")
            drawPlayer(fr, e.hint("class"), e.hint("act"));
        else if (k == "dog" && e.hint("shape") == "petdog") {
            if (e.hint("act") == "target_indicator")
                drawDogTarget(fr);
            else
                drawPetDog(fr, e.name, e.hint("act"));
        } else if (k == "dog")
            drawDog(fr, e.hint("act"));
        else if (k == "damsel") {
            const Colours dp = coloursFromHue(std::stof(e.hint("hue", "0")));
            Frame dfr { c, dp, e.fw, e.fh, f, e.frames };
            if (e.hint("shape") == "damsel")
                drawDamselSheet(dfr, e.hint("look"), e.hint("act"));
            else
                drawDamsel(dfr, e.hint("look"), e.hint("act"));
        } else if (k == "object" && e.hint("shape") == "petfollow")
            drawDogMarker(fr);
        else if (k == "creature")
            drawCreature(fr, e);
        else if (k == "part")
            drawPart(fr, e);
        else if (k == "tiles")
            tile(cell, e.hint("layer"));
        else if (k == "nineslice")
            nineSlice(cell, e.hint("look"));
        else if (k == "slider")
            slider(cell);
        else if (k == "gui")
            guiPiece(cell, e.hint("look"));
        else if (k == "icons")
            iconCell(cell, e.hint("set"));
        else if (k == "object" && e.name.rfind("doodads/trees/", 0) == 0)
            pine(c, e.fw, e.fh); // the trees that stand in the rooms
        else if (k == "object" || k == "trap" || k == "shrine")
            object(cell, e.hint("look"));
        else if (k == "effect")
            effect(cell, e.hint("look"));
        else if (k == "projectile")
            projectile(cell, e.hint("look"));
        else if (k == "particles")
            particle(cell);
        else if (k == "scenery")
            drawScenery(c, e, f, rng);
        else if (k == "banner")
            banner(c, e.fw, e.fh, e.hint("text"), e.hint("big") == "1");
        else if (k == "flag")
            flag(c, e.fw, e.fh, e.hint("code"));
        else if (k == "texture" && e.hint("look") == "fog-texture")
            finalboss::drawFog(c, e.fw, e.fh);
        else if (k == "texture")
            texture(c, e.fw, e.fh, e.hint("look"));
        else if (k == "digits") {
            // frames 0..12: "+", ".", "c", "0".."9"; frames 13..25 the same, highlighted
            const char glyphs[] = "+.c0123456789";
            const Rgba col = f >= 13 ? rgb(255, 220, 80) : rgb(255, 255, 255);
            tinyText(c, 2, 3, std::string(1, glyphs[f % 13]), col, 2);
            c.outline();
        } else
            object(cell, e.name);
    }

    // The title scene's pieces have drawings of their own; the other backdrops are painted by scenery().
    static void drawScenery(Canvas& c, const Entry& e, int f, Rng& rng)
    {
        const std::string look = e.hint("look");
        if (look == "caravan")
            caravan(c, e.fw, e.fh, f, e.frames);
        else if (look == "big_firefly" || look == "little_firefly")
            firefly(c, e.fw, e.fh, f, e.frames, look == "big_firefly");
        else if (look == "mountains")
            mountains(c, e.fw, e.fh);
        else if (look == "midground_treeline_1" || look == "foreground_treeline")
            treeline(c, e.fw, e.fh, look == "foreground_treeline", rng);
        else if (look == "ground")
            meadow(c, e.fw, e.fh, rng);
        else if (look == "signpost")
            signpost(c, e.fw, e.fh, f, e.frames);
        else if (look == "tree")
            pine(c, e.fw, e.fh);
        else if (look == "rock")
            boulder(c, e.fw, e.fh);
        else if (look == "corpse_bg")
            finalboss::drawCorpse(c, e.fw, e.fh, f);
        else if (look == "environment_death_angels")
            finalboss::drawDeathAngels(c, e.fw, e.fh, f);
        else
            scenery(c, e.fw, e.fh, look, rng);
    }

    const PaletteBook& book;
    const TrueType& tt;
    std::filesystem::path outDir;
};

// The colour of an RGB as one number, the order the palette editor sorts a group's colours in.
std::uint32_t rgbKey(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

void writeColour(rapidjson::PrettyWriter<rapidjson::StringBuffer>& w, const rapidjson::Value& c)
{
    w.StartArray();
    for (rapidjson::SizeType k = 0; k < 4; ++k)
        w.Uint(static_cast<unsigned>(c[k].GetInt() & 255));
    w.EndArray();
}

// Writes the game's palette database (see the head of this file) from the source file and the painted sheets.
bool writeGamePalettes(
    const std::string& sourcePath, const std::filesystem::path& gfx, const std::filesystem::path& out, std::string& err)
{
    std::ifstream in(sourcePath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("palette-groups")
        || !doc["palette-groups"].IsArray()) {
        err = "malformed palette file " + sourcePath;
        return false;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 4);
    w.StartObject();
    w.Key("_comment");
    const std::string comment = doc.HasMember("_comment") && doc["_comment"].IsString() ? doc["_comment"].GetString()
                                                                                        : "Palette groups of Tarnvel.";
    w.String(comment.c_str());
    w.Key("palette-groups");
    w.StartArray();
    for (const auto& g : doc["palette-groups"].GetArray()) {
        const std::string group = g["name"].GetString();
        const auto& palettes = g["palettes"].GetArray();
        if (palettes.Empty()) {
            err = "group " + group + " has no palettes";
            return false;
        }
        // Where each colour of the default palette stands.
        const auto& defaults = palettes[0]["colors"].GetArray();
        std::map<std::uint32_t, rapidjson::SizeType> place;
        for (rapidjson::SizeType i = 0; i < defaults.Size(); ++i)
            place.emplace(rgbKey(static_cast<std::uint8_t>(defaults[i][0].GetInt()),
                              static_cast<std::uint8_t>(defaults[i][1].GetInt()),
                              static_cast<std::uint8_t>(defaults[i][2].GetInt())),
                i);
        // The colours the group's sheets hold, ascending.
        std::map<std::uint32_t, rapidjson::SizeType> used;
        for (const auto& t : g["texture-names"].GetArray()) {
            sf::Image sheet;
            const std::filesystem::path file = gfx / t.GetString();
            if (!sheet.loadFromFile(file.string())) {
                err = "group " + group + ": cannot read its sheet " + file.string();
                return false;
            }
            const sf::Uint8* pixel = sheet.getPixelsPtr();
            const std::size_t count = std::size_t(sheet.getSize().x) * sheet.getSize().y;
            for (std::size_t i = 0; i < count; ++i, pixel += 4) {
                if (pixel[3] == 0)
                    continue;
                const std::uint32_t key = rgbKey(pixel[0], pixel[1], pixel[2]);
                auto at = place.find(key);
                if (at == place.end()) {
                    err = "group " + group + ": the sheet " + t.GetString()
                        + " holds a colour its default palette lacks";
                    return false;
                }
                used.emplace(key, at->second);
            }
        }
        w.StartObject();
        w.Key("name");
        w.String(group.c_str());
        w.Key("texture-names");
        w.StartArray();
        for (const auto& t : g["texture-names"].GetArray())
            w.String(t.GetString());
        w.EndArray();
        w.Key("palettes");
        w.StartArray();
        for (const auto& p : palettes) {
            const auto& colours = p["colors"].GetArray();
            w.StartObject();
            w.Key("name");
            w.String(p["name"].GetString());
            w.Key("colors");
            w.StartArray();
            for (const auto& [key, index] : used) {
                if (index >= colours.Size()) {
                    err = "group " + group + ": palette " + p["name"].GetString() + " is shorter than its default";
                    return false;
                }
                writeColour(w, colours[index]);
            }
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // Beside the old file first, so that a failed write leaves no half file for the game to read.
    const std::filesystem::path temporary = out.string() + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(buffer.GetString(), static_cast<std::streamsize>(buffer.GetSize()));
        if (!file) {
            err = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, out, ec);
    if (ec) {
        err = "cannot replace " + out.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::cerr << "usage: gen_art <manifest.tsv> <palettes.json> <font.ttf> <output gfx folder> "
                     "[<game palettes.json>]\n";
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<Entry> entries;
    std::string err;
    if (!readManifest(argv[1], entries, err)) {
        std::cerr << "gen_art: " << err << "\n";
        return 1;
    }
    PaletteBook book;
    if (!book.load(argv[2], err)) {
        std::cerr << "gen_art: " << err << "\n";
        return 1;
    }
    TrueType tt;
    {
        std::ifstream in(argv[3], std::ios::binary);
        tt.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        tt.ok = !tt.data.empty()
            && stbtt_InitFont(&tt.info, tt.data.data(), stbtt_GetFontOffsetForIndex(tt.data.data(), 0)) != 0;
        if (!tt.ok)
            std::cerr << "gen_art: cannot read font " << argv[3] << "\n";
    }
    const std::filesystem::path outDir = argv[4];
    std::error_code ec;
    for (const Entry& e : entries) {
        std::filesystem::create_directories((outDir / e.name).parent_path(), ec);
        if (ec) {
            std::cerr << "gen_art: cannot create folder for " << e.name << ": " << ec.message() << "\n";
            return 1;
        }
    }
    Generator gen(book, tt, outDir);
    std::atomic<size_t> next { 0 };
    std::atomic<int> failures { 0 };
    std::mutex errMutex;
    const unsigned threads = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back([&] {
            for (size_t k; (k = next++) < entries.size();) {
                std::string e2;
                if (!gen.make(entries[k], e2)) {
                    std::lock_guard<std::mutex> lock(errMutex);
                    std::cerr << "gen_art: " << e2 << "\n";
                    ++failures;
                }
            }
        });
    for (auto& t : pool)
        t.join();
    const auto ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::cout << "gen_art: " << entries.size() - static_cast<size_t>(failures.load()) << " images in " << ms << " ms\n";
    if (failures)
        return 1;
    if (argc == 6 && !writeGamePalettes(argv[2], outDir, argv[5], err)) {
        std::cerr << "gen_art: " << err << "\n";
        return 1;
    }
    return 0;
}
