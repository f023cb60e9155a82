/*
 * Puts a save point into the level and passes the player's input on to a separate menu entity.
 * Entering a level creates the sprite and the menu; after that the direction, select and cancel
 * calls act on the menu, which alone holds whether it is open. Save data may arrive before or
 * after the menu exists, and both orders hand it over. Each step reacts to a deletion the menu has
 * flagged, then updates the sprite, whose visibility depends on usable and fade.
 */
#include "objects/LoadSavePoint.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/EntityFactory.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <atomic>
#include <cmath>

// With mode 1 the point starts unusable and waits for loadGameSaveData to find saves; with another
// mode it is usable from the start.
LoadSavePoint::LoadSavePoint(float x, float y, int mode)
    : Entity(x, EntityType::LOAD_SAVE_POINT, y, 16.f, 16.f)
    , usable(mode != 1)
    , loadMode(mode == 1)
{
    alwaysLit = true;
}

LoadSavePoint::~LoadSavePoint() = default;

void LoadSavePoint::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    // The menu was also added to a level, so dropping the pointer alone would not retire it. This
    // runs on every level change, so a point never keeps the menu of its former level.
    if (auto menuEntity = std::dynamic_pointer_cast<Entity>(loadSaveMenu)) {
        menuEntity->dead = true;
        menuEntity->removeWhenDead = true;
    }
    loadSaveMenu.reset();
    if (newLevel == nullptr)
        return;

    sprite = std::make_unique<Sprite>("save-point.png", 32, 32, 8, 4, 0.f, 0.f, false, false);
    sprite->setOrigin(0.f, 0.f);
    sprite->setPaused(true);

    // The menu belongs to the user interface; it is made through the kind table, placed over the point.
    EntityFactory::Making making;
    making.x = getCenterX();
    making.y = getCenterY();
    making.level = newLevel;
    making.argument = loadMode ? 1 : 0;
    const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::LOAD_SAVE_MENU);
    // A kind without a maker and a made entity that lacks the menu interface both leave
    // loadSaveMenu null and end in the warning below.
    std::shared_ptr<Entity> menu = line.make != nullptr ? line.make(making) : nullptr;
    loadSaveMenu = std::dynamic_pointer_cast<LoadSaveMenuInterface>(menu);
    if (!loadSaveMenu) {
        // One flag for all points: exchange returns the old value, so only the first caller logs,
        // even with several threads.
        static std::atomic<bool> reported { false };
        if (!reported.exchange(true)) {
            LOG(L_WARNING) << "LoadSavePoint::setLevel"
                           << ": no load-save menu kind is registered; the point opens no menu";
        }
        return;
    }
    // Hands over saves that arrived before this menu was made; loadGameSaveData covers the
    // opposite order.
    loadSaveMenu->gameSaveData = m_gameSaveData;
    newLevel->addEntity(menu);
}

void LoadSavePoint::playSprite()
{
    if (sprite)
        sprite->setPaused(false);
}

bool LoadSavePoint::activated() const
{
    if (!loadSaveMenu) {
        LOG(L_ERROR) << "LoadSavePoint::activated"
                     << ": loadSaveMenu is null!";
        return false;
    }
    return loadSaveMenu->isOpen;
}

void LoadSavePoint::activate()
{
    if (!loadSaveMenu) {
        LOG(L_ERROR) << "LoadSavePoint::activate"
                     << ": loadSaveMenu is null!";
        return;
    }
    // An unusable point ignores the call silently, before the animation starts or the menu opens.
    if (!usable)
        return;
    heldSelect = false;
    playSprite();
    openMenu();
}

// Does not look at usable; activate makes that test before it calls this.
void LoadSavePoint::openMenu()
{
    if (loadSaveMenu)
        loadSaveMenu->open();
}

void LoadSavePoint::cancel()
{
    playSprite();
    if (loadSaveMenu)
        loadSaveMenu->isOpen = false;
    else
        LOG(L_ERROR) << "LoadSavePoint::cancel"
                     << ": loadSaveMenu is null!";
}

namespace {

// A direction held on the point's open menu; the name is the operation's, for the log line of a missing menu.
void holdDirection(LoadSaveMenuInterface* menu, const char* origin, bool LoadSaveMenuInterface::Directions::*flag)
{
    if (menu == nullptr) {
        LOG(L_ERROR) << origin << ": loadSaveMenu is null!";
        return;
    }
    // The member pointer picks the flag, so up() sets heldNow.up. A closed menu ignores
    // directions, and nothing here lowers a flag again.
    if (menu->isOpen)
        menu->heldNow.*flag = true;
}

} // namespace

void LoadSavePoint::up()
{
    holdDirection(loadSaveMenu.get(), "LoadSavePoint::up", &LoadSaveMenuInterface::Directions::up);
}

void LoadSavePoint::down()
{
    holdDirection(loadSaveMenu.get(), "LoadSavePoint::down", &LoadSaveMenuInterface::Directions::down);
}

void LoadSavePoint::left()
{
    holdDirection(loadSaveMenu.get(), "LoadSavePoint::left", &LoadSaveMenuInterface::Directions::left);
}

void LoadSavePoint::right()
{
    holdDirection(loadSaveMenu.get(), "LoadSavePoint::right", &LoadSaveMenuInterface::Directions::right);
}

// Unlike the directions, a select press is passed on even when the menu is closed.
void LoadSavePoint::selectPress()
{
    if (!loadSaveMenu) {
        LOG(L_ERROR) << "LoadSavePoint::selectPress"
                     << ": loadSaveMenu is null!";
        return;
    }
    loadSaveMenu->selectPress();
}

void LoadSavePoint::selectRelease()
{
    if (!loadSaveMenu) {
        LOG(L_ERROR) << "LoadSavePoint::selectRelease"
                     << ": loadSaveMenu is null!";
        return;
    }
    loadSaveMenu->selectRelease();
    heldSelect = false;
    playSprite();
}

void LoadSavePoint::loadGameSaveData(std::shared_ptr<std::vector<GameSave>> saves, std::size_t count)
{
    LOG(L_DEBUG) << "LoadSavePoint::loadGameSaveData"
                 << ": m_gameSaveData size: " << saveCount;
    m_gameSaveData = std::move(saves);
    // The count comes from the caller, not from the vector's size; a null list counts as 0
    // whatever was passed.
    saveCount = m_gameSaveData ? count : 0;
    if (loadSaveMenu)
        loadSaveMenu->gameSaveData = m_gameSaveData;
    savesReceived = true;
    hasSaves = saveCount > 0;
    // A networked game offers no saves to load.
    if (isClientSide || isServerSide)
        hasSaves = false;
    // Overrides the choice made in the constructor, whatever the mode: without saves to offer, the
    // point cannot be activated.
    usable = hasSaves;
    if (saveCount == 0)
        cancel();
}

void LoadSavePoint::step()
{
    // The constructor and loadGameSaveData may have set usable before the point was known to be
    // networked. No fade is started, so the point disappears at once.
    if (usable && (isServerSide || isClientSide))
        usable = false;
    if (usable && level != nullptr && randomFloat() < 0.02f)
        level->addParticle(x + width * randomFloat(), y, 10, 0, false);

    if (loadSaveMenu && loadSaveMenu->saveDeleted) {
        // Lowered at once so that one deletion is counted once; left up, it would take off another
        // save on every step.
        loadSaveMenu->saveDeleted = false;
        if (saveCount > 0)
            --saveCount;
        if (level != nullptr && !isClientSide) {
            std::shared_ptr<Entity> burst
                = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 5, 15, 0, false);
            level->addEntity(burst);
            std::shared_ptr<Entity> sound = makeSoundNetEvent("enemy/act1/dragon_fireball1.wav", getCenter(), 4);
            level->addEntity(sound);
        }
        // With the last save gone the point stops being usable, but the fade keeps its sprite
        // visible for a little longer.
        if (saveCount == 0) {
            usable = false;
            hasSaves = false;
            fade = FADE_STEPS;
        }
    }
    // Counted down before the sprite is updated, so a fade started in this step is first shown at
    // (FADE_STEPS - 1) / FADE_STEPS.
    if (fade > 0)
        --fade;
    updateSprite();
}

void LoadSavePoint::updateSprite()
{
    float opacity = 1.f;
    // A usable point is fully opaque whatever fade holds; an unusable one shows only while fade is
    // above 0.
    if (!usable) {
        if (fade <= 0)
            return;
        opacity = static_cast<float>(fade) / FADE_STEPS;
    }
    if (!sprite)
        return;
    // A finished animation is rewound and paused, so each playSprite call gives one run instead of
    // a loop.
    if (sprite->isFinished()) {
        sprite->resetAnimation();
        sprite->setPaused(true);
    }
    sprite->setColor(255, 255, 255);
    // The fraction is cut off, not rounded: an opacity of 0.5 gives 127.5 and so an alpha of 127.
    sprite->setAlpha(static_cast<std::uint8_t>(std::trunc(opacity * 255.f)));
    sprite->setPosition(x - 8.f, y - 16.f);
    sprite->animate();
}

void LoadSavePoint::draw(sf::RenderTarget& target)
{
    // The same condition as in updateSprite, which stops updating a fully faded point; without it
    // the last sprite state would stay on screen.
    if (!sprite || (!usable && fade <= 0))
        return;
    sprite->draw(target);
}
