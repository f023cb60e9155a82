// The developer keys of the Client: read once per step by the input pass, only when the command line has
// "--debug-keys". Feedback goes to the log and to the on-screen message feed.
//
// In a networked game only the keys that change nothing of the game act (screenshot, overlays, language, window
// size, hot reload, the network test, the palette editor): a joined client's player state goes to the host with
// every input, so a cheat on a client would change the host's game, and the host itself plays through its own
// client copy of the game. The one exception is the kill of the players controlled on this machine
// (Control+End): a death the client reports is one the server takes from any client.
#include "app/Client.h"

#include "app/ClientOptionsMenu.h"
#include "app/CreditsScene.h"
#include "app/TitleScreenComponent.h"
#include "base/Log.h"
#include "combat/Skill.h"
#include "entity/DamageInfo.h"
#include "game/GameEngine.h"
#include "input/Config.h"
#include "input/Input.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "level/Level.h"
#include "net/ClientConnection.h"
#include "objects/Chest.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

using Key = sf::Keyboard;

// Polls the developer keys and turns them into changes of the Client's own settings, of the
// current level or of the running game. Work on players goes through forEachPlayer, whose callback
// returns true to go on to the next player and false to stop, which is why the per-player actions
// return true even when they do nothing. The keys are tested one after another, so several can act
// in one step, but most level jumps return early because the level fetched at the start has been
// replaced.
constexpr std::size_t MAX_DEBUG_MESSAGES = 7;
constexpr float DEBUG_MESSAGE_LIFE = 240.0f;
constexpr int32_t PURE_DAMAGE = 1;
constexpr int32_t SPELL_BOOK_ITEM = 216;
constexpr std::uint8_t CURSED_ADHERENT_BACKGROUND = 28;
// The unique ring's own attribute.
constexpr int32_t UNIQUE_RING_ATTRIBUTE = 80;

// The step length of each frame-rate mode, in microseconds, and its log line.
struct FrameRate {
    int64_t microseconds;
    const char* line;
};
// Indexed by frameRateMode, which wraps modulo 3, so the rows and that modulus must change
// together. One second is 1,000,000 microseconds: divided by 16,666 it gives about 60 steps,
// divided by 100,000 it gives 10.
constexpr FrameRate FRAME_RATES[3] = {
    { 16666, "Frame rate set to 60" },
    { 100000, "Frame rate set to 10" },
    { 10, "Frame rate set very high" },
};

// Indexed by fluidThreadMode after it has moved on; the number in brackets is that index, so the
// order of the lines matters.
const char* const FLUID_MODE_MESSAGES[3] = {
    "Switched to updating fluids in the main thread. (0)",
    "Switched to updating fluids in a separate, but synchronized thread. (1)",
    "Switched to updating fluids in a separate, unsynchronized thread. (2)",
};

// The first free name of "screenshot.png", "screenshot0.png" ... "screenshot99.png" (the last when all exist).
std::string screenshotName()
{
    if (!std::filesystem::exists("screenshot.png"))
        return "screenshot.png";
    // With "screenshot.png" and "screenshot0.png" present, n = 0 is refused and n = 1 gives
    // "screenshot1.png". At n = 99 the name is returned even if the file exists, so once all names
    // are used each new picture goes to that last one.
    for (int n = 0; n < 100; ++n) {
        const std::string name = "screenshot" + std::to_string(n) + ".png";
        if (!std::filesystem::exists(name) || n == 99)
            return name;
    }
    return "screenshot99.png";
}

} // namespace

void Client::addDebugMessage(const std::string& text)
{
    // One entry is removed before one is added, so this method never makes the feed longer than
    // seven. The slot is taken after the removal: with seven lines shown, the oldest goes, six
    // remain and the new line gets slot 6.
    if (screenMessages.size() >= MAX_DEBUG_MESSAGES)
        screenMessages.erase(screenMessages.begin());
    ScreenMessage line;
    line.life = DEBUG_MESSAGE_LIFE;
    line.text = text;
    line.player = -1;
    line.slot = static_cast<float>(screenMessages.size());
    line.alpha = 0.0f;
    line.boxed = true;
    screenMessages.push_back(std::move(line));
}

// Draws a frame with the frame-rate readout switched off, copies the window into a texture and
// saves that. The copy has to follow the draw, or the readout would be in the picture. A failed
// create or save skips only the log line; there is no early return, so the readout setting is put
// back in each case.
void Client::takeScreenshot()
{
    const bool readout = debug.frameRateReadout;
    debug.frameRateReadout = false;
    draw(static_cast<float>(stepMicroseconds), 1.0f);
    const sf::Vector2u size = editorTarget().getSize();
    sf::Texture texture;
    if (texture.create(size.x, size.y)) {
        texture.update(*window);
        const std::string name = screenshotName();
        if (texture.copyToImage().saveToFile(name)) {
            LOG(L_INFO) << "Client::handleDebugInput: saved " << name;
        }
    }
    debug.frameRateReadout = readout;
}

void Client::handleDebugInput()
{
    // While text is being typed the same keys are input for the text, so none of the shortcuts may
    // act.
    if (!debugKeysEnabled || input->textEntryActive)
        return;
    Input& in = *input;
    const auto down = [&in](Key::Key key) { return in.isKeyDown(key); };
    const auto pressed = [&in](Key::Key key) { return in.isKeyPressed(key); };
    const bool shift = down(Key::LShift) || down(Key::RShift);
    const bool control = down(Key::LControl) || down(Key::RControl);
    GameEngine* engine = gameEngine.get();
    // Keys that change the game act only in a local game.
    const bool local = engine != nullptr && !engine->networked;
    Level* level = engine != nullptr ? engine->currLevel.get() : nullptr;
    // Null when there is no game, no current level or a networked game, so one null test covers
    // all three. The plain level pointer is for the keys that also work online. Neither may be
    // used after loadNextLevel, which replaces the level they point to.
    Level* localLevel = local ? level : nullptr;
    // Does nothing without an engine, so callers need no check of their own for the title screen.
    const auto forEachPlayer = [engine](const std::function<bool(unsigned, std::shared_ptr<Player>)>& f) {
        if (engine != nullptr)
            engine->forEachPlayer(f);
    };

    // The screenshot (the platform's print-screen query has no equivalent here: F12).
    if (pressed(Key::F12))
        takeScreenshot();

    if (pressed(Key::F1) && !down(Key::LShift))
        config->drawLevelDebug = !config->drawLevelDebug;

    // Alt+F4 is left to the platform, where it commonly closes the window. The key also works with
    // no game at all, but not in a networked one, where this machine's step length must not drift
    // from the others'.
    if (pressed(Key::F4) && !down(Key::LAlt) && (local || engine == nullptr)) {
        if (shift) {
            frameStepMode = !frameStepMode;
            addDebugMessage(frameStepMode ? "Frame Step Mode enabled. (Press F4 without holding shift to step "
                                            "through frames.)"
                                          : "Frame Step Mode disabled. (Shift + F4 to re-enable)");
        } else if (frameStepMode) {
            frameStepRequested = true;
        } else {
            // The mode goes 0, 1, 2 and back to 0, so from mode 2 the next press gives (2 + 1) % 3
            // = 0 and 16,666 microseconds again. Switching frame stepping on and off leaves this
            // mode as it was.
            frameRateMode = (frameRateMode + 1) % 3;
            stepMicroseconds = FRAME_RATES[frameRateMode].microseconds;
            LOG(L_INFO) << FRAME_RATES[frameRateMode].line;
        }
    }

    if (pressed(Key::F5) && localLevel != nullptr)
        forEachPlayer([localLevel](unsigned, const std::shared_ptr<Player>& player) {
            return debugToggleNoClip(*localLevel, *player);
        });

    if (pressed(Key::F6) && localLevel != nullptr)
        localLevel->revealMap();

    const auto gravityMessage = [this](float gravity) {
        std::ostringstream text;
        text << "Gravity set to: " << gravity;
        addDebugMessage(text.str());
    };
    // Acts on each step while the key is held, which is why the change is so small: haze needs
    // about 1,000 steps to go from 0 to 1. Haze is clamped to 0..1, gravity has no limit here.
    // Each gravity step also adds a line to the feed, pushing older messages out.
    if (down(Key::RBracket) && localLevel != nullptr) {
        if (down(Key::LControl)) {
            localLevel->gravity += 0.001f;
            gravityMessage(localLevel->gravity);
        } else {
            localLevel->hazeAlpha = std::min(1.0f, localLevel->hazeAlpha + 0.001f);
            LOG(L_DEBUG) << "Client::handleDebugInput: haze alpha " << localLevel->hazeAlpha;
        }
    }
    if (down(Key::LBracket) && !down(Key::LShift) && localLevel != nullptr) {
        if (down(Key::LControl)) {
            localLevel->gravity -= 0.001f;
            gravityMessage(localLevel->gravity);
        } else {
            localLevel->hazeAlpha = std::max(0.0f, localLevel->hazeAlpha - 0.001f);
            LOG(L_DEBUG) << "Client::handleDebugInput: haze alpha " << localLevel->hazeAlpha;
        }
    }

    if (pressed(Key::BackSlash)) {
        if (down(Key::LShift)) {
            const int language = static_cast<int>(config->languageIndex);
            // Cycles through three languages only: 0 goes to 1, 1 goes to 5 and 5 goes back to 0.
            // Any other index lands on 5 and joins the cycle there.
            config->setLanguage(language == 0 ? 1 : language == 5 ? 0 : 5);
        } else if (down(Key::LControl)) {
            // The step applies the new mode to the level's fluid passes.
            fluidThreadMode = (fluidThreadMode + 1) % 3;
            addDebugMessage(FLUID_MODE_MESSAGES[fluidThreadMode]);
        }
    }

    // The step of the press only empties inventories that are full; the items come on the
    // following steps while the key stays down, one per player and step. Holding the key with a
    // full inventory therefore drops everything first and then fills it afresh.
    if (local && in.isKeyPressed(Key::F7)) {
        forEachPlayer([](unsigned, const std::shared_ptr<Player>& player) {
            if (!player->inventory.hasFreeSlot())
                player->inventory.dropAll();
            return true;
        });
    } else if (local && down(Key::F7)) {
        forEachPlayer([this](unsigned slot, std::shared_ptr<Player> player) {
            return debugGiveRandomItem(slot, std::move(player));
        });
    }
    if (local && pressed(Key::F8))
        forEachPlayer(
            [this](unsigned slot, std::shared_ptr<Player> player) { return debugBoostStats(slot, std::move(player)); });

    // The editors need a level and stay shut behind the title screen, the options menu and the
    // credits. Shift is tested before Control, so with both held the attack-script branch is
    // taken. Only the palette editor opens in a networked game.
    if (pressed(Key::Tilde) && level != nullptr && !titleScreenOpen && !(optionsMenu && optionsMenu->menu.isOpen())
        && !creditsActive()) {
        if (shift) {
            // The attack data is the process's, which a hosted server's thread reads while it runs, and a
            // client's edits would be its own alone: the attack-script editor opens in a local game only.
            if (local) {
                LOG(L_DEBUG) << "Client::handleDebugInput"
                             << ": EDIT WEAPONS";
                openAttackScriptEditor();
            }
        } else if (control) {
            LOG(L_DEBUG) << "Client::handleDebugInput"
                         << ": EDIT PALETTES";
            openPaletteEditor();
        } else if (local) {
            // The room editor in place edits the built-in world under the floor being played: a local game only,
            // for the same reason.
            LOG(L_DEBUG) << "Client::handleDebugInput"
                         << ": EDIT LEVEL";
            openLevelEditor(false);
        }
    }

    if (local && pressed(Key::Home)) {
        LOG(L_INFO) << "Added debug items";
        forEachPlayer(
            [this](unsigned slot, std::shared_ptr<Player> player) { return debugAddItems(slot, std::move(player)); });
    }

    if (pressed(Key::End) && engine != nullptr && (control || local)) {
        // Death comes through the unit's own hurt, not by setting a flag, so whatever hurt does
        // for a normal hit also happens here. Each unit gets a DamageInfo of its own.
        const auto kill = [](Unit& unit) {
            DamageInfo info(99999, PURE_DAMAGE, false, nullptr, nullptr);
            unit.hurt(info);
        };
        if (control) {
            // Online too: only the player this machine controls dies, on its own copy of the game, and reports
            // its death to the server as any other death of its own.
            forEachPlayer([&kill](unsigned, const std::shared_ptr<Player>& player) {
                if (player->locallyControlled)
                    kill(*player);
                return true;
            });
        } else {
            // The list is copied because a death may add or remove entities, which would
            // invalidate a loop over engine->entities itself. The copied shared pointers also keep
            // each entity alive until the loop ends.
            const std::vector<std::shared_ptr<Entity>> entities = engine->entities;
            for (const std::shared_ptr<Entity>& entity : entities)
                if (entity && entity->isMonster)
                    if (auto unit = std::dynamic_pointer_cast<Unit>(entity))
                        kill(*unit);
        }
    }

    // Held, not pressed: water is poured for every player on each step while the key is down.
    if (down(Key::Insert) && localLevel != nullptr)
        forEachPlayer([localLevel](unsigned, const std::shared_ptr<Player>& player) {
            return debugPourWater(*localLevel, *player);
        });

    // The input window changes nothing of the game, so it may be toggled online too; hiding the
    // map again needs a local level.
    if (pressed(Key::Equal) && level != nullptr) {
        if (down(Key::LControl))
            showDebugInputWindow = !showDebugInputWindow;
        else if (localLevel != nullptr)
            localLevel->unrevealMap();
    }

    if (pressed(Key::T) && down(Key::LShift) && engine != nullptr && engine->networked && connection)
        connection->testNetwork();

    if (pressed(Key::Delete)) {
        // With left Shift only the shaders are reloaded. resized runs last in both cases, after
        // the resources are in place.
        if (!down(Key::LShift)) {
            LOG(L_INFO) << "Hot-reloading all textures and shaders.";
            ResourceManager::reloadTextures();
        }
        ResourceManager::reloadShaders();
        resized();
    }

    if (pressed(Key::F10)) {
        // The toggle counts presses and does not look at the window's real size: value 1 gives
        // 1280x720 and value 0 gives 640x360, even if the window was resized by hand in between.
        windowSizeToggle = (windowSizeToggle + 1) % 2;
        window->setSize(windowSizeToggle == 1 ? sf::Vector2u(1280, 720) : sf::Vector2u(640, 360));
    }

    if (down(Key::Pause) && localLevel != nullptr) {
        engine->runFinished = true;
        quickStart = true;
    }

    if (down(Key::Comma) && down(Key::Period) && localLevel != nullptr) {
        // The floor and the intermission flag are set before loadNextLevel, so that they are in
        // place when it runs. The return afterwards keeps the keys below from using the old level.
        engine->floorIndex = 6;
        LOG(L_INFO) << "Skipping to floor: " << 6;
        engine->inIntermission = true;
        loadNextLevel();
        return;
    }

    if (pressed(Key::PageUp) && localLevel != nullptr) {
        // The first match wins, in the order A, 0, 1 to 4, left Shift, none. A and left Shift move
        // on from the current floor, so from 5 they give 6, each with its own pending flag; the
        // others set a fixed index.
        if (down(Key::A)) {
            engine->floorIndex += 1;
            engine->arenaPending = true;
        } else if (down(Key::Num0)) {
            engine->floorIndex = 12;
            engine->finalFightPending = true;
        } else if (down(Key::Num1) || down(Key::Num2) || down(Key::Num3) || down(Key::Num4)) {
            // The indices are three apart: 1, 4, 7 and 10 for the keys 1 to 4. With 2 and 3 both
            // held, 2 is tested first and the index is 4.
            engine->floorIndex = down(Key::Num1) ? 1 : down(Key::Num2) ? 4 : down(Key::Num3) ? 7 : 10;
            engine->branchPending = true;
        } else if (down(Key::LShift)) {
            engine->floorIndex += 1;
            engine->branchPending = true;
        } else {
            engine->floorIndex = 9;
        }
        // A jump made while the run is still starting drops the custom world, so the built-in one
        // is played.
        if (engine->runStarting)
            engine->setCustomRoomDatabase(nullptr);
        LOG(L_INFO) << "Skipping to floor: " << engine->floorIndex;
        engine->inIntermission = true;
        loadNextLevel();
        forEachPlayer([](unsigned, const std::shared_ptr<Player>& player) { return debugReleaseLevelEntry(*player); });
        musicChoice.musicState = MusicChoice::NONE;
        if (down(Key::LControl)) {
            // Cleared before the walk so that the pile of items is placed again for this jump,
            // once for the whole party. The gold is outside the walk for the same reason: 80 in
            // all, not 80 per player.
            debugItemsSpawned = false;
            forEachPlayer([this](unsigned slot, std::shared_ptr<Player> player) {
                return debugSpawnItems(slot, std::move(player));
            });
            engine->gold += 80;
        }
        return;
    }

    if (pressed(Key::PageDown)) {
        // Tested before the local-level check, because on the title screen there may be no game
        // yet.
        if (titleScreenOpen && titleScreen) {
            titleScreen->menu.skipIntro();
            return;
        }
        if (localLevel == nullptr)
            return;
        std::shared_ptr<Player> first;
        // Returning false ends the walk after the first player. With no players the pointer stays
        // null and the collecting below is skipped.
        forEachPlayer([&first](unsigned, std::shared_ptr<Player> player) {
            first = std::move(player);
            return false;
        });
        if (down(Key::LShift) && first) {
            // A copy again, since opening chests and picking up items can change the engine's
            // list. Entities added to that list during the loop are not visited by this press.
            const std::vector<std::shared_ptr<Entity>> entities = engine->entities;
            for (const std::shared_ptr<Entity>& entity : entities) {
                if (!entity || entity->dead)
                    continue;
                if (entity->type == EntityType::CHEST) {
                    if (auto chest = std::dynamic_pointer_cast<Chest>(entity); chest && !chest->isOpened())
                        chest->open(first->magicFind, first->perks.chestExtraItem > 0,
                            first->hasBackground(CURSED_ADHERENT_BACKGROUND));
                } else if (entity->type == EntityType::ITEM) {
                    auto item = std::dynamic_pointer_cast<Item>(entity);
                    // Items held by somebody are left alone, except those of the type
                    // SPELL_BOOK_ITEM, which are taken either way.
                    if (item && (!item->isHeldBySomebody() || item->itemType == SPELL_BOOK_ITEM))
                        first->inventory.pickUp(item, false, false);
                }
            }
        }
        if (engine->runStarting)
            engine->setCustomRoomDatabase(nullptr);
        if (down(Key::LAlt)) {
            engine->inTutorial = true;
        } else {
            const Key::Key floorKeys[5] = { Key::Num1, Key::Num2, Key::Num3, Key::Num4, Key::Num0 };
            const int32_t floors[5] = { 3, 6, 9, 12, 0 };
            // The first held key in table order decides: 3 gives floor index 9, 0 gives index 0.
            // With none held, the index and the intermission flag stay as they are and
            // loadNextLevel goes on from the run's present state.
            for (int i = 0; i < 5; ++i)
                if (down(floorKeys[i])) {
                    engine->floorIndex = floors[i];
                    engine->inIntermission = true;
                    break;
                }
        }
        loadNextLevel();
        musicChoice.musicState = MusicChoice::NONE;
        forEachPlayer([](unsigned, const std::shared_ptr<Player>& player) { return debugReleaseLevelEntry(*player); });
        if (gameEngine) {
            gameEngine->fadeIn = false;
            gameEngine->fadeInRecord.finish();
        }
    }
}

// ---- The per-player actions ----

bool Client::debugGiveRandomItem(unsigned, std::shared_ptr<Player> player)
{
    Level* level = gameEngine ? gameEngine->currLevel.get() : nullptr;
    // A full inventory ends the giving for this player only; returning true lets the walk reach
    // the others.
    if (!player || level == nullptr || !player->inventory.hasFreeSlot())
        return true;
    ItemGenerator& generator = gameEngine->itemGenerator;
    const float x = player->x;
    const float y = player->y;
    std::shared_ptr<Item> item;
    // Left Shift is tested before left Alt, so with both held a potion is made. Without either, a
    // remainder of 0 out of four gives a general item and the other three give equipment. The
    // generator may return null, which the check below catches.
    if (input->isKeyDown(Key::LShift))
        item = generator.generateRandomPotion(level, x, y);
    else if (input->isKeyDown(Key::LAlt))
        item = generator.generateArtifact(level, x, y, player->magicFind);
    else if (randomInt() % 4 == 0)
        item = generator.generateRandomItem(level, x, y, level->floor);
    else
        item = generator.generateRandomEquipment(level, x - 4.0f, y - 4.0f, level->floor, player->magicFind);
    if (!item)
        return true;
    item->identify();
    if (input->isKeyDown(Key::LControl))
        item->setCursed(true, false);
    player->inventory.pickUp(item, false, false);
    std::shared_ptr<Entity> entity = item;
    level->addEntity(entity);
    return true;
}

// Left Control gives one affinity point and nothing else. Left Shift adds its extras and then runs
// on into the normal boost. Gold belongs to the engine but is added once per player, so Shift with
// two players gives 2 x (65,535 + 50) = 131,170.
bool Client::debugBoostStats(unsigned, std::shared_ptr<Player> player)
{
    if (!player || !gameEngine)
        return true;
    GameEngine& engine = *gameEngine;
    if (input->isKeyDown(Key::LControl)) {
        player->affinityPoints += 1;
        return true;
    }
    if (input->isKeyDown(Key::LShift)) {
        for (const std::size_t stat : { 0u, 1u, 2u, 3u }) // STR, DEX, VIT, INT
            if (stat < player->baseStats.size())
                player->baseStats[stat] = 9999;
        engine.gold += 65535;
        // Must come before hp is set from maxHp below, so that health is filled up to the maximum
        // that belongs to the new stats.
        player->updateStats(false, true);
    }
    // A dead or downed player stands up again with full health.
    if (player->dead || player->downed)
        player->revive(false);
    player->hp = player->maxHp;
    engine.gold += 50;
    engine.gameOver = false;
    if (!engine.networked) {
        player->affinityPoints += 1;
        for (SkillType type = 0; type < 16; ++type) {
            auto offered = std::make_unique<Skill>(type);
            // Types 0 to 15 are each looked up among the player's skills, skipping null entries. A
            // skill already held gains a level; a missing one is added new, so repeated presses
            // first complete the set and then raise it.
            const auto held = std::find_if(player->skills.begin(), player->skills.end(),
                [type](const std::unique_ptr<Skill>& skill) { return skill && skill->type == type; });
            if (held != player->skills.end()) {
                Skill& skill = **held;
                skill.level += 1;
                const int32_t extra = Skill::chargesPerLevel(skill.tier);
                // The same amount goes to the current and the maximum charges, so the number of
                // spent ones does not change: 1 of 3 with 2 extra becomes 3 of 5. The texts are
                // refreshed last, once all the numbers are final.
                skill.charges += extra;
                skill.maxCharges += extra;
                skill.refreshTexts();
            } else {
                player->addSkill(std::move(offered), false);
            }
        }
    }
    return true;
}

// Hands back the very object given to pickUp, never null, so callers can chain a curse or an
// attribute onto it without a check. With no current level the item is still made and picked up,
// but joins no level.
std::shared_ptr<Item> Client::addDebugItem(Player& player, int32_t itemType, int32_t count)
{
    Level* level = gameEngine ? gameEngine->currLevel.get() : nullptr;
    auto item = std::make_shared<Item>(level, 0.0f, 0.0f, itemType, count);
    if (level != nullptr) {
        std::shared_ptr<Entity> entity = item;
        level->addEntity(entity);
    }
    player.inventory.pickUp(item, false, false);
    return item;
}

bool Client::debugAddItems(unsigned, std::shared_ptr<Player> player)
{
    if (!player || !gameEngine || !gameEngine->currLevel)
        return true;
    Player& p = *player;
    // Swaps the arguments: the calls below read type first, while ItemAttribute::make takes the
    // value first.
    const auto attribute = [](int32_t type, float value) { return ItemAttribute::make(value, type); };
    addDebugItem(p, 57, 1);
    std::shared_ptr<Item> gloves = addDebugItem(p, 187, 1);
    gloves->setCursed(true, false);
    gloves->addAttribute(attribute(ATTRIBUTE_WEAPON_REACH, 4));
    addDebugItem(p, 62, 1);
    for (const int32_t orb : { 218, 219, 220, 221 })
        addDebugItem(p, orb, 1);
    addDebugItem(p, 7, 10);
    for (const int32_t thrown : { 100, 103, 104 })
        addDebugItem(p, thrown, 999);
    addDebugItem(p, 101, 1);
    addDebugItem(p, 102, 1);
    addDebugItem(p, 3, 999);
    addDebugItem(p, 80, 1);
    addDebugItem(p, 81, 1);
    addDebugItem(p, 53, 1);
    addDebugItem(p, 93, 1)->addAttribute(attribute(ATTRIBUTE_ARROW_TRAJECTORY, 0));
    addDebugItem(p, 64, 1)->addAttribute(attribute(ATTRIBUTE_LIFE_STEAL, 0));
    addDebugItem(p, 64, 1)->addAttribute(attribute(ATTRIBUTE_WEAPON_REACH, 3));
    addDebugItem(p, 37, 999);
    addDebugItem(p, 35, 999);
    addDebugItem(p, 155, 1)->addAttribute(attribute(ATTRIBUTE_MORTAL, 0));
    addDebugItem(p, 155, 1)->addAttribute(attribute(ATTRIBUTE_VIT, 3));
    std::shared_ptr<Item> greaves = addDebugItem(p, 171, 1);
    greaves->addAttribute(attribute(ATTRIBUTE_JUMP_DAMAGE, 1));
    greaves->setCursed(true, false);
    addDebugItem(p, 212, 1);
    addDebugItem(p, 210, 1)->addAttribute(attribute(UNIQUE_RING_ATTRIBUTE, 0));
    return true;
}

// Runs once per player, but debugItemsSpawned lets only the first one place items, at that
// player's position: 6 artifacts and 23 random items, at most 29 since null results are skipped.
// With two players there is still one pile, while both get the six points.
bool Client::debugSpawnItems(unsigned, std::shared_ptr<Player> player)
{
    if (!player || !gameEngine || !gameEngine->currLevel)
        return true;
    Level& level = *gameEngine->currLevel;
    ItemGenerator& generator = gameEngine->itemGenerator;
    if (!debugItemsSpawned) {
        debugItemsSpawned = true;
        const auto place = [&level](std::shared_ptr<Item> item) {
            if (!item)
                return;
            std::shared_ptr<Entity> entity = std::move(item);
            level.addEntity(entity);
        };
        for (int i = 0; i < 6; ++i)
            place(generator.generateArtifact(&level, player->x, player->y, player->magicFind));
        // Passes 99 where the F7 key passes the level's own floor.
        for (int i = 0; i < 23; ++i)
            place(generator.generateRandomItem(&level, player->x, player->y, 99));
    }
    player->affinityPoints += 6;
    player->updateStats(false, true);
    // Follows updateStats so that half of the current maximum is used; 90 gives 45.
    player->hp = player->maxHp / 2.0f;
    return true;
}
