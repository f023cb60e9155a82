/*
 * Runs the credits as a chain of numbered stages: a caravan scene, cards of text, parades of
 * creatures across a generated level and a closing card. The three start methods choose the first
 * stage and which stages to leave out; stepCredits() then builds the content of the current one.
 * Each call of step() moves everything, counts down the hold, fades out and goes on to the next
 * stage, while draw() only shows the state. A parade stage owns a level and its entities, which
 * have to be detached before the level is destroyed.
 */
#include "app/CreditsScene.h"

#include "app/Client.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/TextUtil.h"
#include "base/Translation.h"
#include "entity/Entity.h"
#include "entity/Unit.h"
#include "game/GameEngine.h"
#include "input/Config.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/LevelView.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "ui/ConfigGui.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Length of a fade in steps. A text card with a hold of 240 lasts 361 steps: the fade-in runs
// inside the hold, one step turns to fading out, and 120 steps darken it.
constexpr std::uint16_t FADE_LENGTH = 120;
constexpr float CENTRE_X = 320.f;
constexpr float CENTRE_Y = 180.f;
constexpr unsigned LINE_SIZE = 16;
constexpr int FIREFLY_COUNT = 15;
constexpr int FIREFLY_TICKS = 8;
// The pace of the parade (pixels per step), and the least a creature must move right in its own step to be left
// to walk by itself.
constexpr float PARADE_PACE = 1.5f;
constexpr float PARADE_MIN_PACE = 0.05f;
// A creature walking into a ledge climbs it, this far up at most and this much a step; a higher wall holds it up.
constexpr float PARADE_CLIMB_HEIGHT = 64.f;
constexpr float PARADE_CLIMB_PACE = 3.f;
// A creature's name keeps this far from its picture and from the edges of the view; the picture is measured in a
// square of this size around the creature once the creature is this bright.
constexpr float CAPTION_MARGIN = 6.f;
// Used both as texture size in pixels and as view size in world units, so one row of the measured
// image is one unit of the level.
constexpr unsigned MEASURE_SIZE = 512;
constexpr float MEASURE_BRIGHTNESS = 0.3f;

// The people credited by name; names are not translated.
constexpr const char* PROGRAMMER_ONE = "Ilse Marrow";
constexpr const char* PROGRAMMER_TWO = "Teodor Vasko";
constexpr const char* ARTIST = "Nadia Frell";
constexpr const char* COMPOSER = "Oren Halloway";

// A parade: the intermission layout it crosses and its creatures in the order they enter, bosses last.
struct ParadeMember {
    std::uint8_t type;
    std::int32_t parameter; // -1: none
};
struct ParadeStage {
    std::uint8_t stage;
    std::uint8_t intermissionType;
    std::vector<ParadeMember> members;
};

// Built once on the first call and not changed afterwards, so the pointers that paradeOf() hands
// out stay valid.
const std::vector<ParadeStage>& paradeStages()
{
    static const std::vector<ParadeStage> stages = {
        { 2, 10, { { 45, -1 }, { 47, -1 }, { 46, -1 }, { 66, -1 } } },
        { 3, 13, { { 37, -1 }, { 36, -1 }, { 35, -1 }, { 34, -1 }, { 63, -1 }, { 38, -1 }, { 61, -1 }, { 62, -1 } } },
        { 5, 12, { { 41, -1 }, { 40, -1 }, { 16, 1 }, { 60, -1 } } },
        { 6, 6, { { 32, -1 }, { 27, -1 }, { 31, -1 }, { 59, -1 }, { 57, -1 }, { 33, -1 }, { 58, -1 } } },
        { 8, 5, { { 42, -1 }, { 43, -1 }, { 13, -1 }, { 64, -1 } } },
        { 9, 3, { { 21, 0 }, { 19, -1 }, { 20, -1 }, { 25, -1 }, { 22, -1 }, { 55, -1 }, { 53, -1 }, { 52, -1 } } },
        { 11, 2, { { 10, 1 }, { 26, 0 }, { 29, -1 }, { 28, -1 }, { 56, -1 } } },
        { 12, 0,
            { { 12, -1 }, { 14, -1 }, { 16, -1 }, { 11, -1 }, { 24, -1 }, { 9, -1 }, { 15, -1 }, { 51, -1 }, { 49, -1 },
                { 50, -1 } } },
    };
    return stages;
}

// Null for a stage without a parade, which skipStage() and stepCredits() use to tell the kinds of
// stage apart.
const ParadeStage* paradeOf(std::uint8_t stage)
{
    for (const ParadeStage& parade : paradeStages())
        if (parade.stage == stage)
            return &parade;
    return nullptr;
}

// Whether a box of the level holds no solid tile.
bool boxClear(const Level& level, float x, float y, float w, float h)
{
    // The 0.01 keeps a box that ends exactly on a tile edge out of the next tile: x = 16 and w =
    // 16 give 31.99 / 16, so only column 1 is tested.
    const int x0 = static_cast<int>(std::floor(x / 16.f));
    const int x1 = static_cast<int>(std::floor((x + w - 0.01f) / 16.f));
    const int y0 = static_cast<int>(std::floor(y / 16.f));
    const int y1 = static_cast<int>(std::floor((y + h - 0.01f) / 16.f));
    for (int tx = x0; tx <= x1; ++tx)
        for (int ty = y0; ty <= y1; ++ty)
            if (level.isTileSolid(tx, ty))
                return false;
    return true;
}

// A parade creature that its step and the walls held back climbs onto the ledge in front of it when there is one
// within reach: up a few pixels a step, until its box clears the ledge's edge.
void climbLedge(const Level& level, Entity& entity)
{
    const float w = entity.width;
    const float h = entity.height;
    // Looks for the smallest lift that frees the way one pace to the right. For a ledge 10 pixels
    // up the creature rises by 3, 3, 3 and 1 over four steps, if nothing pulls it down in between.
    for (float lift = 1.f; lift <= PARADE_CLIMB_HEIGHT; lift += 1.f) {
        // The way up must be open above the creature as well as past the edge.
        if (!boxClear(level, entity.x, entity.y - lift, w, h))
            return;
        if (boxClear(level, entity.x + PARADE_PACE, entity.y - lift, w, h)) {
            entity.y -= std::min(lift, PARADE_CLIMB_PACE);
            // Removes downward speed only, so that falling does not undo the climb; an upward
            // speed is kept.
            entity.vy = std::min(entity.vy, 0.f);
            return;
        }
    }
}

} // namespace

CreditsScene::CreditsScene(sf::RenderWindow* window, ConfigGui* configGui, GameEngine* engine)
    : configGui(configGui)
    , engine(engine)
    , caravanSprite("scenes/intro/caravan.png", 128, 80, -1, 7, 0.f, 0.f, true, false)
    , window(window)
    , levelView(std::make_unique<LevelView>())
{
    // Without a window the scene still works, with a fixed view of 640 by 360.
    if (window)
        view = window->getDefaultView();
    else
        view.setSize(640.f, 360.f);
    view.setCenter(CENTRE_X, CENTRE_Y);
}

CreditsScene::~CreditsScene()
{
    // Entities may be held elsewhere too, so they lose their link to the level before it goes
    // away.
    releaseLevelEntities();
    level.reset();
}

// Builds the current stage and starts its fade-in from the given colour. stage and active must be
// set before the call, because stepCredits() reads both.
void CreditsScene::openStage(sf::Color from)
{
    stepCredits();
    finished = false;
    fadeColour = from;
    fadeStep = 0;
    fadeLength = FADE_LENGTH;
    fadingOut = false;
}

void CreditsScene::startFromTitle()
{
    stage = 1;
    active = true;
    openStage(sf::Color(0, 0, 0, 255));
    skipPairFirst = true;
    fromMenu = true;
}

void CreditsScene::startAtEnding(bool victory)
{
    active = true;
    stage = victory ? 0 : 1;
    fromMenu = false;
    // After a defeat the first parade of each pair is left out, so stages 1, 3, 4, 6, 7, 9, 10 and
    // 12 are shown before the last; after a victory nothing is skipped.
    skipPairFirst = !victory;
    openStage(victory ? sf::Color(255, 255, 255, 255) : sf::Color(0, 0, 0, 255));
}

void CreditsScene::rearm()
{
    stage = 1;
    // The stage is built but stays inactive, so draw() shows nothing and handleEvent() leaves the
    // mouse alone until a start method is called.
    active = false;
    openStage(sf::Color(0, 0, 0, 255));
    skipPairFirst = true;
    fromMenu = false;
}

bool CreditsScene::skipStage() const
{
    // The last stage is not skippable, which also guarantees that the loop in step() ends.
    if (stage >= LAST_STAGE)
        return false;
    const bool parade = paradeOf(stage) != nullptr;
    // From the menu no parade is shown, which leaves the text stages 1, 4, 7 and 10.
    if (fromMenu)
        return parade;
    return skipPairFirst && (stage == 2 || stage == 5 || stage == 8 || stage == 11);
}

// Cuts the current phase short: the next step() either begins the fade-out or, if that was already
// running, moves to the next stage. The lines jump to their places.
void CreditsScene::reset()
{
    holdSteps = 0;
    fadeStep = fadeLength;
    for (const auto& line : creditLines)
        line->position = line->target;
}

void CreditsScene::step()
{
    if (fadeLength > 0 && fadeStep < fadeLength) {
        ++fadeStep;
        const float t = static_cast<float>(fadeStep) / static_cast<float>(fadeLength);
        // After 30 of 120 steps t is 0.25, so a fade-in has an alpha of 191 and a fade-out one of
        // 63.
        fadeColour.a = static_cast<std::uint8_t>(fadingOut ? t * 255.f : (1.f - t) * 255.f);
    }
    moveLines();
    stepParade();
    if (stage == 0)
        stepIntroScene();

    // The moving parts above have already run, so lines, creatures and the fade go on during the
    // hold; only the change of stage waits.
    if (holdSteps > 0) {
        --holdSteps;
        return;
    }
    const bool fadeDone = fadeStep >= fadeLength;
    if (!fadingOut) {
        if (fadeDone) {
            // The stage fades out to black.
            fadingOut = true;
            fadeStep = 0;
            fadeColour = sf::Color(0, 0, 0, 0);
        }
        return;
    }
    if (fadeDone) {
        if (stage >= LAST_STAGE) {
            finished = true;
        } else {
            fadingOut = false;
            fadeStep = 0;
            fadeColour = sf::Color(0, 0, 0, 255);
            do
                ++stage;
            while (skipStage());
            // The menu's credits end on reaching the closing card, without building it. In the
            // other cases the new stage is built here, after the number has settled.
            if (fromMenu && stage == LAST_STAGE)
                finished = true;
            else
                stepCredits();
        }
    }
    // The early returns above mean that this is reached only in the fade-out or right on entering
    // the last stage, where fadeStep is 0 and the volume 1. At step 60 of 120 it is 0.5.
    if (stage == LAST_STAGE && fadeLength > 0)
        fadeMusic(std::clamp(1.f - static_cast<float>(fadeStep) / static_cast<float>(fadeLength), 0.f, 1.f));
}

void CreditsScene::fadeMusic(float volume)
{
    // Both tracks are set, so there is no need to know which of them is playing.
    ResourceManager::setSpecificMusicVolume("credits-victory.ogg", volume);
    ResourceManager::setSpecificMusicVolume("credits.ogg", volume);
}

void CreditsScene::addLine(const std::string& text, sf::Vector2f position, sf::Vector2f target, bool centred)
{
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (!font)
        return;
    // Each line has its own allocation, so the caption pointer stays good while the vector grows.
    auto line = std::make_unique<CreditLine>();
    line->text = sf::Text(sf::String::fromUtf8(text.begin(), text.end()), *font, LINE_SIZE);
    line->text.setFillColor(sf::Color::White);
    const sf::FloatRect bounds = line->text.getLocalBounds();
    // A centred line is placed by its middle in both directions. The others are centred across
    // only, and their y is the top, which captionHeight() counts on.
    if (centred)
        line->text.setOrigin(bounds.left + bounds.width / 2.f, bounds.top + bounds.height / 2.f);
    else
        line->text.setOrigin(bounds.width / 2.f, 0.f);
    line->position = position;
    line->target = target;
    creditLines.push_back(std::move(line));
}

void CreditsScene::releaseLevelEntities()
{
    for (const std::shared_ptr<Entity>& entity : levelEntities)
        if (entity)
            entity->setLevel(nullptr);
    levelEntities.clear();
}

void CreditsScene::stepCredits()
{
    // The caption points into creditLines and would dangle after the clear.
    caption = nullptr;
    creditLines.clear();
    parade.clear();
    releaseLevelEntities();
    level.reset();

    const float cx = view.getCenter().x;
    const float cy = view.getCenter().y;
    switch (stage) {
    case 0:
        daylight = 0.5f;
        scroll = 0.f;
        cloudTime = 300.f;
        caravanX = 100.f;
        // The caravan shows its first frame, not its whole sheet.
        caravanSprite.resetAnimation();
        if (active)
            buildWalkers();
        holdSteps = 1200;
        break;
    case 1:
        addLine(translate("PROGRAMMING"), { cx, 500.f }, { cx, 100.f });
        addLine(PROGRAMMER_ONE, { cx - 100.f, 550.f }, { cx - 100.f, 250.f });
        addLine(PROGRAMMER_TWO, { cx + 100.f, 550.f }, { cx + 100.f, 250.f });
        holdSteps = 240;
        break;
    case 4:
        addLine(translate("GRAPHICS"), { 200.f, 500.f }, { 200.f, cy - 25.f });
        addLine(ARTIST, { 300.f, 550.f }, { 300.f, cy + 25.f });
        holdSteps = 240;
        break;
    case 7:
        addLine(translate("MUSIC & SOUND"), { 200.f, 500.f }, { 200.f, cy - 25.f });
        addLine(COMPOSER, { 300.f, 550.f }, { 300.f, cy + 25.f });
        holdSteps = 240;
        break;
    case 10:
        addLine(translate("SPECIAL THANKS"), { cx, 500.f }, { cx, cy - 150.f });
        addLine(translate("Our friends and family..."), { cx, 1500.f }, { cx, cy - 100.f });
        addLine(translate("Everyone who supported us during Early Access..."), { cx, 3000.f }, { cx, cy });
        // The start heights grow from line to line, so the lines arrive one after another although
        // they follow the same rule of motion.
        addLine(translate("And YOU!"), { cx, 5000.f }, { cx, cy + 100.f });
        holdSteps = 600;
        break;
    case LAST_STAGE:
        addLine(translate("THE END"), { cx, 800.f }, { cx, cy }, true);
        holdSteps = PARADE_HOLD;
        break;
    default:
        if (const ParadeStage* stageParade = paradeOf(stage)) {
            holdSteps = PARADE_HOLD;
            // Fills levelEntities with the generator's own creatures; they are released again at
            // the end of this method, before the parade adds its own.
            if (engine)
                level = engine->levelGenerator.generateIntermissionLevel(levelEntities, stageParade->intermissionType);
            if (!level) {
                // Without a level nobody could cross it, and the stage would hold for its whole parade hold.
                LOG(L_WARNING) << "CreditsScene::stepCredits"
                               << ": no level for the parade of stage " << static_cast<int>(stage);
                holdSteps = 0;
                break;
            }
            // The last entry enters first.
            for (auto it = stageParade->members.rbegin(); it != stageParade->members.rend(); ++it) {
                ParadeEntry entry;
                entry.entityType = it->type;
                // 0 is a real parameter; only a negative value means that none is passed.
                if (it->parameter >= 0)
                    entry.params.push_back(it->parameter);
                parade.push_back(std::move(entry));
            }
        }
        break;
    }

    // The generated level keeps its tiles but none of its own entities, and runs as an offline level.
    releaseLevelEntities();
    if (level) {
        level->isClientSide = false;
        level->isServerSide = false;
    }
}

void CreditsScene::buildWalkers()
{
    walkers.clear();
    if (!engine)
        return;
    for (std::size_t k = 0; k < engine->players.size(); ++k) {
        const std::shared_ptr<Player>& player = engine->players[k];
        if (!player)
            continue;
        auto walker = std::make_unique<IntroWalker>(player->walkSprite, player->jumpSprite);
        for (Sprite* sprite : { &walker->walkSprite, &walker->jumpSprite }) {
            sprite->resetAnimation();
            sprite->setFlipped(true);
        }
        // With the caravan at 100 the first player starts at x = 700 and the second at 716. The
        // slot number counts, so an empty slot leaves a gap.
        walker->x = caravanX + 600.f + 16.f * static_cast<float>(k);
        walker->y = 306.f;
        walker->walking = true;
        walker->speedStat = player->getStat(3);
        walkers.push_back(std::move(walker));
    }
}

void CreditsScene::moveLines()
{
    for (const auto& line : creditLines) {
        const sf::Vector2f d = line->target - line->position;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        const sf::Vector2f dir = len >= 1e-9f ? d / len : d;
        // The speed grows by 0.1 a step up to a cap that shrinks near the target: from 300 units
        // away the cap is 30, at 30 units it is about 3.1. A line so starts gently and brakes
        // before it arrives.
        const float v = std::min(std::clamp(len * 0.0033333f, 0.f, 1.f) * 29.9f + 0.1f, line->speed + 0.1f);
        if (v > len) {
            // Set to the exact target, because draw() compares the two positions for equality
            // before it shows the prompt.
            line->position = line->target;
            line->speed = 0.f;
        } else {
            line->speed = v;
            line->position += dir * v;
        }
    }
}

void CreditsScene::stepParade()
{
    if (!level)
        return;
    const float W = 16.f * static_cast<float>(level->getWidthInTiles());
    const float cx = view.getCenter().x;
    const float H = view.getSize().y;

    // The last entry is the creature now on stage. Its weak pointer is expired before it is made,
    // and the entry leaves the list only in removeParadeEntity(), so one listed creature walks at
    // a time.
    if (!parade.empty() && parade.back().spawned.expired()) {
        ParadeEntry& entry = parade.back();
        std::shared_ptr<Entity> entity = Entity::spawnEntity(static_cast<EntityType>(entry.entityType), entry.params);
        if (!entity) {
            // A kind the game cannot make is left out of the parade.
            LOG(L_WARNING) << "CreditsScene::stepParade"
                           << ": cannot make entity type " << static_cast<int>(entry.entityType);
            parade.pop_back();
        } else {
            level->addEntity(entity);
            entity->creditsMode = true;
            if (auto* unit = dynamic_cast<Unit*>(entity.get()))
                unit->facingLeft = false;
            const sf::Vector2i entrance = level->entrances.empty() ? sf::Vector2i(0, 0) : level->entrances.front();
            // An entrance at tile (3, 10) places the creature at x = 64 and y = 144, one tile
            // right of it and one tile up.
            entity->x = 16.f * static_cast<float>(entrance.x) + 16.f;
            entity->y = 16.f * static_cast<float>(entrance.y) - 16.f;
            entity->brightness = 0.f;
            entry.spawned = entity;
            entry.furthestX = entity->x;
            entry.stuckSteps = 0;
            if (ResourceManager::getDefaultFont()) {
                // The name of the previous creature is sent below the view; it stays in the list
                // until the next stage clears it.
                for (const auto& line : creditLines)
                    line->target = sf::Vector2f(cx, H + 800.f);
                addLine(entity->getName(), { cx, H + 100.f }, { cx, H / 2.f + 100.f });
                caption = creditLines.empty() ? nullptr : creditLines.back().get();
            }
        }
    } else if (parade.empty() && holdSteps > 0) {
        // With nobody left, the long hold ends and step() can begin the fade-out.
        holdSteps = 0;
    }

    // The list may shrink while it is walked: a creature that leaves takes everything of the parade with it.
    for (std::size_t i = 0; i < levelEntities.size(); ++i) {
        // A copy of the pointer keeps the creature alive through this round, even when the list is
        // emptied below.
        const std::shared_ptr<Entity> entity = levelEntities[i];
        if (!entity)
            continue;
        const float before = entity->x;
        entity->step();
        // A creature whose own step does not take it right (one that ignores the parade) is carried along at the
        // parade's pace: otherwise it would hold its stage on screen until the player skips it.
        if (entity->creditsMode && entity->x < before + PARADE_MIN_PACE)
            entity->x = before + PARADE_PACE;
        if (entity->collidesWithTiles) {
            entity->resolveTileCollisions();
            if (entity->creditsMode && entity->x < before + PARADE_MIN_PACE)
                climbLedge(*level, *entity);
        }
        const float c = entity->x + entity->width / 2.f;
        // 1 in the middle of the level and 0 from 35 percent of its width away: for W = 1000 it is
        // 1 at c = 500, 0.5 at 325 and 0 at 150 or 850.
        const float a = 1.f - std::clamp(std::fabs(W / 2.f - c) * 2.857143f / W, 0.f, 1.f);
        // In the left half the creature can only get brighter, in the right half only darker, so a
        // step backwards does not make it flicker.
        entity->brightness = c < W / 2.f ? std::max(entity->brightness, a) : std::min(entity->brightness, a);
        if (entity->brightness > 0.01f) {
            Level::RevealEvent reveal;
            reveal.kind = Level::RevealEvent::DISC;
            reveal.px = c;
            reveal.py = entity->y + entity->height / 2.f;
            reveal.radius = 6.f * entity->brightness;
            reveal.visit = false;
            level->revealEvents.push_back(reveal);
        }
        const bool current = !parade.empty() && parade.back().spawned.lock() == entity;
        // Past 70 percent of the width the name leaves. Clearing the caption keeps the branch
        // below from pulling it back into view.
        if (c > 0.7f * W) {
            for (const auto& line : creditLines)
                line->target = sf::Vector2f(cx, H + 800.f);
            if (current)
                caption = nullptr;
        } else if (current && caption != nullptr) {
            ParadeEntry& entry = parade.back();
            // Measured once per creature; a failed attempt leaves measured false and is repeated
            // in the next step.
            if (!entry.measured && entity->brightness >= MEASURE_BRIGHTNESS)
                entry.measured = measureDrawnExtent(*entity, entry.drawnAbove, entry.drawnBelow);
            caption->target.y = captionHeight(*entity, entry);
        }
        bool heldUp = false;
        if (current) {
            ParadeEntry& entry = parade.back();
            // Only ground more than half a pixel beyond the furthest point counts as progress, so
            // a creature that sways on the spot is still found to be stuck.
            if (entity->x > entry.furthestX + 0.5f) {
                entry.furthestX = entity->x;
                entry.stuckSteps = 0;
            } else {
                heldUp = ++entry.stuckSteps > PARADE_STUCK_STEPS;
            }
        }
        // A creature leaves when it is stuck, touches the right edge or has gone dark in the right
        // half. The middle test matters, as it is also dark when it enters.
        if (heldUp || entity->x + entity->width >= W || (c > W / 2.f && entity->brightness <= 0.f)) {
            removeParadeEntity(entity.get());
            // The removal may have emptied the list being walked.
            break;
        }
    }
    ++level->frameCounter;
    level->updateExploration(&view);
    level->stepParticles();
}

// Finds how far the drawing reaches beyond the creature's box by drawing it off screen and looking
// for the first and last rows with visible pixels. On false the two results are left as they were.
bool CreditsScene::measureDrawnExtent(const Entity& creature, float& above, float& below)
{
    // Only with a window is there anything to draw with.
    if (window == nullptr || measureUnavailable)
        return false;
    // The texture is made on first need and reused. A failure is remembered, so it is not tried
    // again for each step and creature.
    if (!measureTexture) {
        measureTexture = std::make_unique<sf::RenderTexture>();
        if (!measureTexture->create(MEASURE_SIZE, MEASURE_SIZE)) {
            measureUnavailable = true;
            measureTexture.reset();
            return false;
        }
    }
    sf::RenderTexture& texture = *measureTexture;
    const float size = static_cast<float>(MEASURE_SIZE);
    const sf::Vector2f centre(creature.x + creature.width / 2.f, creature.y + creature.height / 2.f);
    texture.setView(sf::View(centre, sf::Vector2f(size, size)));
    texture.clear(sf::Color::Transparent);
    // The creature's parts (a boss's hands, a serpent's segments) are entities of the parade level too.
    for (const auto& entity : levelEntities)
        if (entity)
            entity->draw(texture);
    texture.display();
    // Copies the picture back from the graphics card, which is slow; this is why the caller keeps
    // the result.
    const sf::Image image = texture.getTexture().copyToImage();
    int first = -1;
    int last = -1;
    for (unsigned row = 0; row < MEASURE_SIZE; ++row) {
        for (unsigned column = 0; column < MEASURE_SIZE; ++column) {
            // Very faint pixels do not count as part of the picture. One visible pixel settles a
            // row, so the rest of it is not read.
            if (image.getPixel(column, row).a > 16) {
                if (first < 0)
                    first = static_cast<int>(row);
                last = static_cast<int>(row);
                break;
            }
        }
    }
    if (first < 0)
        return false;
    const float top = centre.y - size / 2.f;
    // For y = 100 and height 40 the square starts at -136. First row 206 is at 70, so above is 30;
    // last row 285 ends at 150, so below is 10. A drawing smaller than the box gives 0.
    above = std::max(0.f, creature.y - (top + static_cast<float>(first)));
    below = std::max(0.f, top + static_cast<float>(last + 1) - (creature.y + creature.height));
    return true;
}

// Returns the usual place of the name, H / 2 + 100, unless the measured picture would touch it.
// With a view from 0 to 360, a line height of 16 and a picture from 150 to 300, the usual 280
// collides and the name goes to 306. If the picture reaches 340, that no longer fits and the name
// goes over it, to 128.
float CreditsScene::captionHeight(const Entity& creature, const ParadeEntry& entry) const
{
    const float H = view.getSize().y;
    const float placed = H / 2.f + 100.f;
    if (!entry.measured || caption == nullptr)
        return placed;
    const float viewTop = view.getCenter().y - H / 2.f;
    const float viewBottom = view.getCenter().y + H / 2.f;
    const sf::FloatRect bounds = caption->text.getLocalBounds();
    const float lineHeight = bounds.top + bounds.height;
    const float pictureTop = creature.y - entry.drawnAbove;
    const float pictureBottom = creature.y + creature.height + entry.drawnBelow;
    if (placed >= pictureBottom + CAPTION_MARGIN || placed + lineHeight + CAPTION_MARGIN <= pictureTop)
        return placed;
    // The picture reaches down over the name's place: the name goes under the picture when it fits there, else
    // over it.
    const float under = pictureBottom + CAPTION_MARGIN;
    if (under + lineHeight <= viewBottom - CAPTION_MARGIN)
        return under;
    const float over = pictureTop - CAPTION_MARGIN - lineHeight;
    if (over >= viewTop + CAPTION_MARGIN)
        return over;
    // Neither side has room, so the name stays at its usual place over the picture.
    return placed;
}

void CreditsScene::removeParadeEntity(const Entity* entity)
{
    const auto found = std::find_if(parade.begin(), parade.end(),
        [&](const ParadeEntry& entry) { return !entry.spawned.expired() && entry.spawned.lock().get() == entity; });
    if (found == parade.end())
        return;
    // Clears the whole list, not just this creature, so that its parts go with it. Erasing the
    // entry then lets the next one be made in the following step.
    releaseLevelEntities();
    parade.erase(found);
}

void CreditsScene::stepIntroScene()
{
    const float frameWidth = static_cast<float>(caravanSprite.getFrameWidth());
    for (auto it = walkers.begin(); it != walkers.end();) {
        IntroWalker& walker = **it;
        walker.walkSprite.setColor(200, 200, 200);
        walker.walkSprite.setAlpha(255);
        walker.jumpSprite.setColor(200, 200, 200);
        walker.jumpSprite.setAlpha(255);
        // A speedStat of 4 gives 1.8 units a step to the left.
        walker.x -= 1.4f + 0.1f * static_cast<float>(walker.speedStat);
        // With the caravan at 100 and a frame 128 wide, a walker starts its jump below x = 233 and
        // is taken on board below 218.
        if (walker.x < caravanX + frameWidth + 5.f)
            walker.walking = false;
        if (walker.x < caravanX + frameWidth - 10.f) {
            // On board.
            it = walkers.erase(it);
            continue;
        }
        if (!walker.walking)
            walker.y -= 3.5f;
        if (walker.walking) {
            walker.walkSprite.animate();
        } else {
            walker.jumpSprite.animate();
            // Setting the frame after animate() holds the jump on its first picture.
            walker.jumpSprite.setFrame(0);
        }
        ++it;
    }
    cloudTime += 0.1f;
    // The caravan waits for the last walker; if there were none it leaves at once.
    if (walkers.empty()) {
        caravanX -= 0.2f;
        caravanSprite.animate();
    }

    if (fireflies.empty()) {
        for (int i = 0; i < FIREFLY_COUNT; ++i) {
            auto firefly = std::make_unique<Sprite>(
                "scenes/intro/entities/little_firefly.png", 16, 16, -1, FIREFLY_TICKS, 0.f, 0.f, true, false);
            const float u0 = randomCanonical();
            const float u1 = randomCanonical();
            firefly->resetAnimation();
            // Each firefly gets its own column, as 15 times 42.67 is 640, with a random place
            // inside it and a height between 100 and 260.
            firefly->setPosition((static_cast<float>(i) + u1) * 42.666668f, 100.f + 160.f * u0);
            const int frames = std::max(1, firefly->getFrameCount());
            // The unsigned cast keeps a negative random number from giving a negative frame, and
            // the lower bound of 1 on frames avoids a division by zero.
            firefly->setFrame(static_cast<int>(static_cast<unsigned>(randomInt()) % static_cast<unsigned>(frames)));
            // A random head start of 0 to 7 ticks keeps the fireflies from blinking in step.
            const int ticks = static_cast<int>(static_cast<unsigned>(randomInt()) % FIREFLY_TICKS);
            for (int t = 0; t < ticks; ++t)
                firefly->animate();
            fireflies.push_back(std::move(firefly));
        }
    }
    // The remaining hold serves as the clock of the flight. Once it stands at 0 the offsets no
    // longer change and each firefly drifts in a straight line.
    const float h = static_cast<float>(holdSteps);
    for (std::size_t n = 0; n < fireflies.size(); ++n) {
        const float i = static_cast<float>(n);
        const float dx
            = std::cos(0.27142859f * i + 0.014285714f * h) * 0.2f - std::sin(0.86666673f * i + 0.06666667f * h) * 0.2f;
        float dy = (std::cos(0.85f * i + 0.05f * h) + std::sin(4.369863f * i + 0.01369863f * h)) * 0.2f;
        if (n % 2 == 0)
            dy = -dy;
        Sprite& firefly = *fireflies[n];
        firefly.setPosition(firefly.getPosition().x + dx, firefly.getPosition().y + dy);
        firefly.animate();
    }
}

void CreditsScene::drawIntroScene(sf::RenderTarget& target)
{
    // The title screen's scenery at dusk, the moon a little lower.
    const IntroScenery::Frame frame { daylight, scroll, cloudTime, 80.f };
    scenery.drawBehind(target, view, frame);
    // Drawn before the caravan, which therefore covers walkers that reach it.
    for (const auto& walker : walkers) {
        Sprite& sprite = walker->walking ? walker->walkSprite : walker->jumpSprite;
        sprite.setPosition(walker->x, walker->y);
        sprite.draw(target);
    }
    IntroScenery::shadeCaravan(caravanSprite, daylight);
    caravanSprite.setPosition(caravanX, 232.f);
    caravanSprite.draw(target);
    scenery.drawInFront(target, view, frame);
    for (const auto& firefly : fireflies)
        firefly->draw(target);
}

void CreditsScene::draw(sf::RenderTarget& target, float /*r*/)
{
    if (!active)
        return;
    target.setView(view);
    if (stage == 0) {
        drawIntroScene(target);
    } else if (level) {
        Level& shown = *level;
        LevelView& layers = *levelView;
        const int x1 = shown.getWidthInTiles() - 1;
        const int y1 = shown.getHeightInTiles() - 1;
        layers.drawSky(target, view, shown);
        layers.drawBackground(target, shown, 0, x1, 0, y1, false, false);
        layers.drawFarground(target, shown, 0, x1, 0, y1, false, false);
        layers.drawMidground(target, shown, 0, x1, 0, y1, false, false);
        layers.drawForeground(target, shown, 0, x1, 0, y1, false, false);
        layers.drawCloseground(target, shown, 0, x1, 0, y1, false, false);
        layers.drawFogOfWar(target, view, shown);
        std::vector<std::shared_ptr<Entity>> ordered;
        for (const auto& entity : levelEntities)
            if (entity)
                ordered.push_back(entity);
        // Equal depths are ordered by address, so overlapping creatures do not swap places between
        // frames. They are drawn after the fog, and their brightness alone darkens them.
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
            return a->depth != b->depth ? a->depth < b->depth : a.get() < b.get();
        });
        for (const auto& entity : ordered)
            entity->draw(target);
        layers.drawParticles(target, shown);
    } else {
        // A text stage shows its lines on black: nothing of the game or the title screen behind the credits
        // shows through.
        sf::RectangleShape backdrop(view.getSize());
        backdrop.setOrigin(view.getSize() / 2.f);
        backdrop.setPosition(view.getCenter());
        backdrop.setFillColor(sf::Color::Black);
        target.draw(backdrop);
    }
    for (const auto& line : creditLines) {
        line->text.setPosition(line->position);
        target.draw(line->text);
    }
    // The last card waits to be answered: once it stands, a line under it names the key that goes on.
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (stage == LAST_STAGE && !fadingOut && font != nullptr && !creditLines.empty()
        && creditLines.front()->position == creditLines.front()->target) {
        sf::Text prompt(utf8ToString(endPromptText(configGui ? configGui->input : nullptr)), *font, LINE_SIZE);
        prompt.setScale(0.5f, 0.5f);
        const sf::FloatRect bounds = prompt.getLocalBounds();
        prompt.setOrigin(bounds.left + bounds.width / 2.f, bounds.top + bounds.height / 2.f);
        prompt.setPosition(std::round(view.getCenter().x), std::round(view.getCenter().y + 40.f));
        prompt.setFillColor(sf::Color(190, 190, 190));
        target.draw(prompt);
    }
    // Drawn last so that the fade covers the scene, the lines and the prompt alike.
    sf::RectangleShape cover(view.getSize());
    cover.setOrigin(view.getSize() / 2.f);
    cover.setPosition(view.getCenter());
    cover.setFillColor(fadeColour);
    target.draw(cover);
}

std::string CreditsScene::endPromptText(const Input* input)
{
    // Melee, jump, skill and range all go on; the line names the first player's melee key.
    const std::string key = input != nullptr ? input->getBindText(0, ACTION_MELEE, false) : std::string();
    return formatText(translate("Press {1} to go on."), { key.empty() ? translate("Melee Attack") : key });
}

bool CreditsScene::handleEvent(const sf::Event& event)
{
    if (!active)
        return false;
    // Press and release both cut a phase short: if a step falls between them, the press starts the
    // fade-out and the release finishes it, so one click reaches the next stage.
    if (event.type == sf::Event::MouseButtonPressed || event.type == sf::Event::MouseButtonReleased) {
        reset();
        return true;
    }
    return false;
}

void CreditsScene::resized()
{
    if (!window)
        return;
    const sf::Vector2u size = window->getSize();
    const bool perfect = configGui && configGui->config && configGui->config->forcePerfectPixelScaling;
    const ClientViewSizes sizes = ClientViewSizes::compute(size.x, size.y, perfect);
    view.setSize(sizes.guiView);
    // The centre stays the same at each size, so content laid out around (320, 180) remains in the
    // middle.
    view.setCenter(CENTRE_X, CENTRE_Y);
}
