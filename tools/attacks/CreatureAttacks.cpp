// The attack scripts of the pet dog, the monsters and the bosses. Most carry no weapon: the keyframes' own
// shapes are the hits, paced by their step counts, and the wielder shows the named frame of its attack sheet
// each keyframe. The wielder hands its own damage to every swing; the shapes add a little on top. Every script
// pivots on the wielder's centre, moved forward by the wielder's grip offset where it has one (the goblin and
// the shopkeeper 8 pixels, the thief 5, the fish man 10).

#include "attacks/Content.h"
#include "attacks/Motions.h"

#include <string>
#include <utility>

namespace attackauthor {

namespace {

Look sheet(const std::string& name, int width, int height)
{
    Look l;
    l.sheet = name;
    l.width = width;
    l.height = height;
    return l;
}

void add(AttackSet& set, AttackScriptDatabase::AttackScript script)
{
    std::string name = script.name;
    set.scripts.insert_or_assign(std::move(name), std::move(script));
}

// The dog's bite follows its 6-frame bite sheet at 6 steps a frame: the jaws open, snap shut twice in front of
// the muzzle and let go. The dog sets the bite's speed from its agility.
void addDog(AttackSet& set)
{
    const Hit jaws { 0, 2, 0.6f, 0, HitSound::BLADE };
    Bite b;
    b.near = { 4.f, -1.f };
    b.far = { 8.f, 0.f };
    b.strikes = 2;
    b.open = 2.f;
    b.strike = 1.f;
    b.letGo = 2.f;
    b.firstFrame = 0;
    b.lastFrame = 5;
    std::vector<Pose> poses = bite(b);
    // The open and let-go poses each cover two frames of the sheet: split them so every frame shows.
    std::vector<Pose> frames;
    for (const Pose& p : poses) {
        if (p.length > 1.f) {
            Pose first = p, second = p;
            first.length = second.length = p.length / 2.f;
            frames.push_back(first);
            frames.push_back(second);
        } else {
            frames.push_back(p);
        }
    }
    for (int i = 0; i < static_cast<int>(frames.size()); ++i)
        frames[i].frame = i;
    add(set,
        makeScript(
            "pet-dog-bite", sheet("classes/pet/1/bite.png", 32, 32), frames, 6.f, { blade(-3.f, 4.f, 3.5f, jaws) }));

    // The lunge: the dog flies at its target with open jaws, the whole body hitting. The dog picks the keyframe
    // from its vertical speed (0 rising fast ... 3 falling), so the four poses follow the flight.
    const Hit body { 0, 2, 1.2f, 0, HitSound::BLADE };
    std::vector<Pose> lunge;
    const float tilt[] = { -30.f, -12.f, 10.f, 30.f };
    for (int i = 0; i < 4; ++i) {
        Pose p;
        p.hand = { 3.f, 0.f };
        p.angle = tilt[i];
        p.frame = i;
        p.length = 1.f;
        p.active = true;
        lunge.push_back(p);
    }
    lunge[0].cues.push_back(soundCue("misc/throw.wav"));
    add(set,
        makeScript("pet-dog-lunge", sheet("classes/pet/1/jump_attack.png", 32, 32), lunge, 6.f,
            { blade(-7.f, 6.f, 5.f, body) }));
}

// Stabs of the foot soldiers.
void addStabbers(AttackSet& set)
{
    // The goblin's spear: frames 0 and 1 of its sheet are its own wind-up and recovery, the stab shows 2 to 5. A
    // champion lunges while the weapon is on keyframe 2, the spear at full reach.
    {
        Thrust t;
        t.shoulder = { -6.f, 0.f };
        t.back = -1.f;
        t.out = 6.f;
        t.rest = 1.f;
        t.strikes = 2;
        t.windup = 0.6f;
        t.strike = 0.6f;
        t.hold = 1.f;
        t.recover = 1.f;
        t.tilt = 6.f;
        t.firstFrame = 2;
        t.lastFrame = 5;
        add(set,
            makeScript("goblin-stab", sheet("monster/goblin/goblin_attack.png", 32, 17), thrust(t), 5.f,
                { blade(0.f, 10.f, 3.f, { 1, 3, 1.5f, 0, HitSound::BLADE }) }));
    }
    // The thief's knife: short and quick.
    {
        Thrust t;
        t.shoulder = { -4.f, 0.f };
        t.back = -1.f;
        t.out = 5.f;
        t.rest = 1.f;
        t.strikes = 2;
        t.windup = 0.6f;
        t.strike = 0.5f;
        t.hold = 0.8f;
        t.recover = 0.8f;
        t.firstFrame = 0;
        t.lastFrame = 5;
        std::vector<Pose> poses = thrust(t);
        poses[1].cues.push_back(soundCue("player/swing_weapon1.wav"));
        add(set,
            makeScript("thief-melee", sheet("monster/thief/attack.png", 32, 32), poses, 4.f,
                { blade(0.f, 9.f, 2.5f, { 1, 3, 1.f, 0, HitSound::BLADE }) }));
    }
    // The armour's lance: it lunges as the stab starts, so the thrust is long and drives far.
    {
        Thrust t;
        t.shoulder = { 4.f, -2.f };
        t.back = 0.f;
        t.out = 8.f;
        t.rest = 2.f;
        t.strikes = 2;
        t.windup = 0.4f;
        t.strike = 0.6f;
        t.hold = 1.2f;
        t.recover = 1.2f;
        t.tilt = 4.f;
        t.firstFrame = 0;
        t.lastFrame = 5;
        add(set,
            makeScript("demon-armor-stab", sheet("monster/demon_knight/attack.png", 48, 48), thrust(t), 5.f,
                { blade(0.f, 16.f, 3.f, { 2, 4, 2.5f, 0, HitSound::BLADE }) }));
    }
    // The fish man's trident: it lunges while the weapon is on its first hitting keyframe, so that keyframe lasts.
    {
        Thrust t;
        t.shoulder = { -8.f, 0.f };
        t.back = -2.f;
        t.out = 8.f;
        t.rest = 1.f;
        t.strikes = 2;
        t.windup = 0.5f;
        t.strike = 1.4f;
        t.hold = 1.f;
        t.recover = 1.f;
        t.firstFrame = 0;
        t.lastFrame = 4;
        std::vector<Pose> poses = thrust(t);
        poses[1].cues.push_back(soundCue("enemy/branch3/shark_fighter_thrust.wav"));
        add(set,
            makeScript("fishman-melee", sheet("monster/fish_man/thrust.png", 64, 48), poses, 5.f,
                { blade(0.f, 14.f, 3.f, { 2, 4, 2.f, 0, HitSound::BLADE }) }));
    }
}

// Swings of the brawlers.
void addSwingers(AttackSet& set)
{
    // The shopkeeper's club: three frames on its sheet, hard hits.
    {
        ArcSwing a;
        a.shoulder = { -6.f, -2.f };
        a.reach = 4.f;
        a.from = -100.f;
        a.to = 50.f;
        a.strikes = 2;
        a.windup = 1.f;
        a.strike = 0.6f;
        a.followThrough = 1.f;
        a.settle = 0.8f;
        a.firstFrame = 0;
        a.lastFrame = 2;
        std::vector<Pose> poses = arcSwing(a);
        poses[1].cues.push_back(soundCue("player/swing_weapon4.wav"));
        add(set,
            makeScript("shopkeeper-melee", sheet("monster/shopkeeper/attack.png", 32, 32), poses, 4.f,
                { blade(0.f, 14.f, 4.f, { 4, 8, 3.f, 0, HitSound::BLUNT }) }));
    }
    // The zombie's claw: it leans back in its own wind-up, then rakes down slowly.
    {
        ArcSwing a;
        a.shoulder = { 3.f, -3.f };
        a.reach = 5.f;
        a.from = -80.f;
        a.to = 50.f;
        a.strikes = 2;
        a.windup = 0.6f;
        a.strike = 0.6f;
        a.followThrough = 1.2f;
        a.settle = 1.f;
        a.firstFrame = 0;
        a.lastFrame = 5;
        add(set,
            makeScript("zombie-melee", sheet("monster/zombie/attack.png", 32, 32), arcSwing(a), 6.f,
                { blade(-1.f, 10.f, 5.f, { 2, 4, 2.f, 0, HitSound::BLUNT }) }));
    }
    // The raised skeleton's sword.
    {
        ArcSwing a;
        a.shoulder = { 2.f, -3.f };
        a.reach = 4.f;
        a.from = -110.f;
        a.to = 40.f;
        a.strikes = 3;
        a.windup = 1.f;
        a.strike = 0.5f;
        a.followThrough = 1.f;
        a.settle = 0.8f;
        a.firstFrame = 0;
        a.lastFrame = 5;
        std::vector<Pose> poses = arcSwing(a);
        poses[1].cues.push_back(soundCue("player/swing_weapon3.wav"));
        add(set,
            makeScript("summonedbones-melee", sheet("monster/summoned-bones/sword/attack.png", 32, 32), poses, 5.f,
                { blade(1.f, 13.f, 2.5f, { 1, 3, 1.2f, 0, HitSound::BLADE }) }));
    }
    // The golem's two-fisted smash: a slow heave overhead and a blow that shakes the ground.
    {
        ArcSwing a;
        a.shoulder = { 0.f, -8.f };
        a.reach = 6.f;
        a.from = -100.f;
        a.to = 60.f;
        a.strikes = 2;
        a.windup = 1.6f;
        a.strike = 0.6f;
        a.followThrough = 1.4f;
        a.settle = 1.f;
        a.firstFrame = 0;
        a.lastFrame = 5;
        std::vector<Pose> poses = arcSwing(a);
        poses[2].cues.push_back(shakeCue(3.f, 6, { 12.f, 0.f }, 300.f));
        poses[2].cues.push_back(particleCue(3, 6, { 12.f, 0.f }, { 8.f, 3.f }));
        add(set,
            makeScript("golem-smash", sheet("monster/golem/Smash.png", 48, 48), poses, 6.f,
                { blade(-2.f, 14.f, 6.f, { 3, 6, 3.f, 20, HitSound::BLUNT }) }));
    }
}

// The spriggan fights with the players' club and bow; they bring their own pacing and hits.
void addSpriggan(AttackSet& set)
{
    ArcSwing a;
    a.shoulder = { 1.f, -2.f };
    a.reach = 3.f;
    a.from = -110.f;
    a.to = 40.f;
    a.strikes = 3;
    a.windup = 1.f;
    a.strike = 0.5f;
    a.followThrough = 1.f;
    a.settle = 0.8f;
    a.firstFrame = 0;
    a.lastFrame = 5;
    std::vector<Pose> swing = arcSwing(a);
    swing[1].cues.push_back(soundCue("player/swing_weapon2.wav"));
    add(set,
        makeScript("spriggan-swing", sheet("monster/spriggan/aim.png", 16, 16), swing, 5.f,
            { blade(2.f, 13.f, 3.f, { 1, 3, 1.5f, 0, HitSound::BLUNT }) }));

    // The bow: drawn in three keyframes, then the last keyframe lasts while the spriggan aims (it lets go on its
    // own once it has aimed for a while). The draw is complete at the last keyframe, so the arrow flies at full
    // strength, and a bow that lets go jumps to that same keyframe.
    DrawRelease d;
    d.shoulder = { 0.f, -2.f };
    d.grip = 4.f;
    d.nock = 3.f;
    d.full = 0.f;
    d.drawKeyframes = 3;
    d.draw = 1.f;
    d.withRecoil = false;
    d.firstFrame = 0;
    d.lastFrame = 5;
    std::vector<Pose> draw = drawRelease(d);
    draw.back().length = 24.f;
    draw[1].cues.push_back(soundCue("player/draw_bow1.wav"));
    Look l = sheet("monster/spriggan/aim.png", 16, 16);
    l.aimArm = "monster/spriggan/aimarm.png";
    l.aimArmWidth = 16;
    l.aimArmHeight = 16;
    AttackScriptDatabase::AttackScript bow = makeScript("spriggan-draw-bow", l, draw, 5.f, {});
    bow.useAimOrigin = true;
    bow.defaultProjectileType = 0;
    bow.bowDrawFrames = static_cast<std::uint8_t>(draw.size() - 1);
    add(set, std::move(bow));
}

// The raised skeleton mages raise their hands; the skeleton lets its spell go at the last keyframe.
void addCaster(AttackSet& set)
{
    Cast c;
    c.hand = { 3.f, -4.f };
    c.keyframes = 5;
    c.length = 1.f;
    c.hold = 1.f;
    c.firstFrame = 0;
    c.lastFrame = 4;
    add(set,
        makeScript(
            "summonedbones-mage-cast", sheet("monster/summoned-bones/mage/casting.png", 32, 32), cast(c), 6.f, {}));
}

// The shadow knight: a great sword swing, a lunging stab, and a bow that is held drawn until it lets go.
void addShadowKnight(AttackSet& set)
{
    const sf::Vector2f big { 1.6f, 1.6f };
    {
        ArcSwing a;
        a.shoulder = { 2.f, -4.f };
        a.reach = 5.f;
        a.from = -130.f;
        a.to = 50.f;
        a.strikes = 3;
        a.windup = 1.6f;
        a.strike = 0.5f;
        a.followThrough = 1.2f;
        a.settle = 1.f;
        a.firstFrame = 0;
        a.lastFrame = 8;
        std::vector<Pose> poses = arcSwing(a);
        for (Pose& p : poses)
            p.scale = big;
        poses[1].cues.push_back(soundCue("enemy/act4/dark_knight_sword_swing.wav"));
        AttackScriptDatabase::AttackScript swing
            = makeScript("shadow-knight-swing", sheet("monster/shadow-knight/swing.png", 96, 96), poses, 5.f,
                { blade(2.f, 28.f, 4.f, { 2, 4, 3.f, 0, HitSound::BLADE }) });
        swing.useAfterImages = true;
        swing.isOverheadSwing = true;
        add(set, std::move(swing));
    }
    {
        // Keyframe 2 is the stab at full reach: the knight steps in as it ends, and a dashing knight flies
        // while the weapon holds there.
        Thrust t;
        t.shoulder = { 2.f, -2.f };
        t.back = -2.f;
        t.out = 10.f;
        t.rest = 2.f;
        t.strikes = 2;
        t.windup = 1.4f;
        t.strike = 0.5f;
        t.hold = 1.2f;
        t.recover = 1.f;
        t.firstFrame = 0;
        t.lastFrame = 8;
        std::vector<Pose> poses = thrust(t);
        for (Pose& p : poses)
            p.scale = big;
        poses[1].cues.push_back(soundCue("enemy/act4/dark_knight_sword_swing.wav"));
        add(set,
            makeScript("shadow-knight-stab", sheet("monster/shadow-knight/stab.png", 64, 64), poses, 5.f,
                { blade(2.f, 28.f, 3.f, { 2, 4, 3.f, 0, HitSound::BLADE }) }));
    }
    {
        DrawRelease d;
        d.shoulder = { 0.f, -6.f };
        d.grip = 8.f;
        d.nock = 5.f;
        d.full = 0.f;
        d.drawKeyframes = 4;
        d.draw = 1.f;
        d.withRecoil = false;
        d.firstFrame = 0;
        d.lastFrame = 3;
        std::vector<Pose> poses = drawRelease(d);
        for (Pose& p : poses)
            p.scale = big;
        poses[1].cues.push_back(soundCue("player/draw_bow1.wav"));
        Look l = sheet("monster/shadow-knight/aim.png", 64, 64);
        l.aimArm = "monster/shadow-knight/aim-arm.png";
        l.aimArmWidth = 64;
        l.aimArmHeight = 64;
        AttackScriptDatabase::AttackScript bow = makeScript("shadow-knight-aim", l, poses, 5.f, {});
        bow.useAimOrigin = true;
        bow.defaultProjectileType = 0;
        bow.bowDrawFrames = static_cast<std::uint8_t>(poses.size());
        bow.manualAttackStop = true;
        add(set, std::move(bow));
    }
}

// The great golem: a smash with both fists that shakes the floor, and a boulder heaved overhead and hurled at the
// point the golem aims at (it holds the first keyframe while it winds up).
void addGolemBoss(AttackSet& set)
{
    {
        ArcSwing a;
        a.shoulder = { 0.f, -14.f };
        a.reach = 10.f;
        a.from = -110.f;
        a.to = 70.f;
        a.strikes = 2;
        a.windup = 1.6f;
        a.strike = 0.6f;
        a.followThrough = 1.6f;
        a.settle = 1.2f;
        a.firstFrame = 0;
        a.lastFrame = 7;
        std::vector<Pose> poses = arcSwing(a);
        poses[2].cues.push_back(shakeCue(5.f, 8, { 20.f, 0.f }, 500.f));
        poses[2].cues.push_back(particleCue(3, 12, { 20.f, 0.f }, { 14.f, 4.f }));
        poses[2].cues.push_back(soundCue("enemy/act1/goblin_king_stomp1.wav"));
        add(set,
            makeScript("golem-boss-smash", sheet("monster/golem_boss/Smash.png", 64, 64), poses, 6.f,
                { blade(-4.f, 22.f, 10.f, { 2, 4, 4.f, 30, HitSound::BLUNT }) }));
    }
    {
        std::vector<Pose> poses;
        const sf::Vector2f held[] = { { -2.f, -10.f }, { -8.f, -8.f }, { 6.f, -4.f }, { 8.f, 2.f } };
        const float length[] = { 1.2f, 1.f, 0.6f, 1.4f };
        for (int i = 0; i < 4; ++i) {
            Pose p;
            p.shoulder = { 0.f, -12.f };
            p.hand = held[i];
            p.projectileMid = held[i];
            p.frame = spreadFrame(i, 4, 0, 7);
            p.length = length[i];
            p.active = true;
            poses.push_back(p);
        }
        poses[2].release = true;
        poses[2].cues.push_back(soundCue("misc/throw.wav"));
        AttackScriptDatabase::AttackScript toss
            = makeScript("golem-boss-throw", sheet("monster/golem_boss/Smash.png", 64, 64), poses, 6.f, {});
        toss.useAimOrigin = true;
        toss.defaultProjectileType = 22; // a boulder
        toss.bowDrawFrames = 3; // heaved back by the release keyframe
        toss.maintainProjectileVelocity = false;
        add(set, std::move(toss));
    }
}

// The last boss's final form: three combo moves with a long reach, each with its own 96-pixel sheet.
void addFinalBoss(AttackSet& set)
{
    const Hit blow { 4, 8, 3.5f, 0, HitSound::BLADE };
    {
        ArcSwing a; // rising slash
        a.shoulder = { 2.f, -4.f };
        a.reach = 8.f;
        a.from = 70.f;
        a.to = -100.f;
        a.strikes = 3;
        a.windup = 1.4f;
        a.strike = 0.6f;
        a.followThrough = 1.2f;
        a.settle = 1.f;
        a.firstFrame = 0;
        a.lastFrame = 10;
        std::vector<Pose> poses = arcSwing(a);
        poses[1].cues.push_back(soundCue("enemy/actFinal/final_boss2_whoosh1.wav"));
        add(set,
            makeScript("boss-final-combo-up", sheet("monster/last_boss/second/combo_attack_up.png", 96, 96), poses, 5.f,
                { blade(0.f, 36.f, 7.f, blow) }));
    }
    {
        Thrust t;
        t.shoulder = { 2.f, -2.f };
        t.back = -4.f;
        t.out = 18.f;
        t.rest = 2.f;
        t.strikes = 2;
        t.windup = 1.4f;
        t.strike = 0.6f;
        t.hold = 1.4f;
        t.recover = 1.f;
        t.firstFrame = 0;
        t.lastFrame = 5;
        std::vector<Pose> poses = thrust(t);
        poses[1].cues.push_back(soundCue("enemy/actFinal/final_boss2_whoosh2.wav"));
        add(set,
            makeScript("boss-final-combo-thrust", sheet("monster/last_boss/second/combo_attack_thrust.png", 96, 96),
                poses, 5.f, { blade(0.f, 36.f, 6.f, blow) }));
    }
    {
        ArcSwing a; // overhead cleave
        a.shoulder = { 2.f, -6.f };
        a.reach = 8.f;
        a.from = -110.f;
        a.to = 70.f;
        a.strikes = 3;
        a.windup = 1.4f;
        a.strike = 0.6f;
        a.followThrough = 1.4f;
        a.settle = 1.f;
        a.firstFrame = 0;
        a.lastFrame = 10;
        std::vector<Pose> poses = arcSwing(a);
        poses[1].cues.push_back(soundCue("enemy/actFinal/final_boss2_whoosh3.wav"));
        poses[3].cues.push_back(shakeCue(3.f, 6, { 30.f, 0.f }, 400.f));
        add(set,
            makeScript("boss-final-combo-down", sheet("monster/last_boss/second/combo_attack_down.png", 96, 96), poses,
                5.f, { blade(0.f, 36.f, 7.f, blow) }));
    }
}

} // namespace

void addCreatureScripts(AttackSet& set)
{
    addDog(set);
    addStabbers(set);
    addSwingers(set);
    addSpriggan(set);
    addCaster(set);
    addShadowKnight(set);
    addGolemBoss(set);
    addFinalBoss(set);
}

} // namespace attackauthor
