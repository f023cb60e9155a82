// The room editor's construction, opening and closing, and the per-step hotkeys.
#include "editors/LevelEditor.h"

#include "base/Log.h"
#include "editors/UGCBrowser.h"
#include "entity/Entity.h"
#include "entity/EntityType.h"
#include "input/Input.h"
#include "items/ItemAttribute.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "objects/Doodad.h"
#include "objects/HoverText.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <utility>

namespace {

// The holder level new entities are built in: big enough for any room, one tile per room cell.
constexpr int HOLDER_ROOMS = 420;

const char* const TILE_SHEETS[5] = { "tiles-background.png", "tiles-farground.png", "tiles-midground.png",
    "tiles-foreground.png", "tiles-closeground.png" };

const char* const BIT_LEGEND[21] = { "BIT_LEFT = 1", "BIT_UP = 2", "BIT_RIGHT = 4", "BIT_DOWN = 8", "BIT_LEFT_2 = 16",
    "BIT_UP_2 = 32", "BIT_RIGHT_2 = 64", "BIT_DOWN_2 = 128", "BIT_SHOP = 256", "BIT_TREASURE = 512",
    "BIT_BRIGHT_SKY = 1024", "BIT_RUINS = 2048", "BIT_TALL = 4096", "BIT_WIDE = 8192 ", "BIT_BOOK_PEDESTAL = 16384",
    "BIT_ARENA_STAGE_1 = 32768", "BIT_ARENA_STAGE_2 = 65536", "BIT_ARENA_STAGE_3 = 131072",
    "BIT_ARENA_STAGE_4 = 262144", "BIT_ARENA_STAGE_5 = 524288", "BIT_ARENA_STAGE_6 = 1048576" };

constexpr std::uint8_t DOODAD_TYPE = 5;

} // namespace

LevelEditor::LevelEditor(sf::RenderWindow& window, Input& input, UGCBrowser& ugcBrowser, bool worldMode)
    : window(window)
    , target(&window)
    , input(input)
    , ugcBrowser(ugcBrowser)
    , worldMode(worldMode)
    , roomDb(builtInRoomDatabase())
    , holderLevel(HOLDER_ROOMS, HOLDER_ROOMS, 1, 1, 0)
{
    linkIcon = std::make_unique<Sprite>("gui/level_editor/link.png", 0, 0, 1, 0, 0.f, 0.f, false, false);
    linkIcon->setScale(0.5f, 0.5f);
    holderLevel.setEntities(&holderEntities);

    bitLegend.assign(std::begin(BIT_LEGEND), std::end(BIT_LEGEND));
    bitChecks.assign(bitLegend.size(), false);

    for (std::size_t layer = 0; layer < tileSheets.size(); ++layer)
        tileSheets[layer] = std::make_unique<Sprite>(TILE_SHEETS[layer], 0, 0, 1, 0, 0.f, 0.f, false, false);
    brushes.assign(5, sf::IntRect(0, 0, 1, 1));
    // The midground's first two tiles are the entrance and exit markers: a new brush paints ground instead.
    brushes[2] = sf::IntRect(SOLID_BRUSH_TILE, 0, 1, 1);

    // The palette offers every placeable kind once; doodads have their own kind list, so their entry goes.
    const std::vector<EntityType>& types = Entity::getEditorEntityTypes();
    bool doodadRemoved = false;
    for (EntityType type : types) {
        const auto value = static_cast<std::uint8_t>(type);
        if (value == DOODAD_TYPE && !doodadRemoved) {
            doodadRemoved = true;
            continue;
        }
        editorTypes.push_back(value);
        typeIcons.push_back(Entity::createIconSprite(type));
        typeNames.push_back(Entity::getEntityStringIdentifier(type));
    }
}

LevelEditor::~LevelEditor()
{
    // A world picked in the editor is the editor's own; the built-in world belongs to the game.
    if (roomDbOwned)
        delete roomDb;
    roomDb = nullptr;
    // The icons, the attribute being composed and the edit level go with their owning members; the Workshop
    // call results unregister themselves when they are destroyed.
}

std::unique_ptr<Sprite> LevelEditor::ownDoodadIcon(std::int32_t kind)
{
    // A barrel loads as a crate, whose sheet holds the barrels too (every second look).
    if (kind == Doodad::DOODAD_BARREL) {
        auto icon = std::make_unique<Sprite>("doodads/crate_barrel.png", 16, 16, 8, 0, 0.f, 0.f, false, false);
        icon->setFrame(1);
        icon->setPaused(true);
        return icon;
    }
    if (kind != Doodad::DOODAD_RAGE_VICTORY && kind != Doodad::DOODAD_RAGE_JUMPCHECK)
        return nullptr;
    // The rage markers are invisible in the game: their icon is a zone in the marker's colour with its sign, a
    // flag for the victory and an arrow up for the jump check.
    const bool victory = kind == Doodad::DOODAD_RAGE_VICTORY;
    const sf::Color ink = victory ? sf::Color(250, 200, 60) : sf::Color(90, 210, 250);
    sf::Image image;
    image.create(16, 16, sf::Color(ink.r, ink.g, ink.b, 50));
    for (unsigned i = 0; i < 16; ++i) {
        if (i % 4 < 2) {
            for (const auto& [x, y] :
                { std::pair { i, 0u }, std::pair { i, 15u }, std::pair { 0u, i }, std::pair { 15u, i } })
                image.setPixel(x, y, ink);
        }
    }
    if (victory) {
        for (unsigned y = 3; y <= 12; ++y)
            image.setPixel(5, y, sf::Color::White);
        // A pennant on the pole: widest at its middle row.
        for (unsigned y = 3; y <= 9; ++y) {
            const unsigned reach = 2 * (3 - (y > 6 ? y - 6 : 6 - y));
            for (unsigned x = 6; x <= 6 + reach; ++x)
                image.setPixel(x, y, ink);
        }
    } else {
        for (unsigned y = 4; y <= 12; ++y)
            image.setPixel(8, y, sf::Color::White);
        for (unsigned d = 1; d <= 3; ++d) {
            image.setPixel(8 - d, 4 + d, sf::Color::White);
            image.setPixel(8 + d, 4 + d, sf::Color::White);
        }
    }
    auto texture = std::make_unique<sf::Texture>();
    if (!texture->loadFromImage(image))
        return nullptr;
    auto icon = std::make_unique<Sprite>();
    icon->setTexture(texture.get(), true);
    ownIconTextures.push_back(std::move(texture));
    return icon;
}

void LevelEditor::startEditing(Level* level, std::int32_t tileX, std::int32_t tileY)
{
    if (doodadIcons.empty()) {
        // One doodad, set up as each placeable kind in turn, lends the palette its pictures.
        auto doodad = std::make_shared<Doodad>(0.f, 0.f, 0);
        for (std::int32_t kind = 0; kind < Doodad::DOODAD_PLACEABLE_COUNT; ++kind) {
            doodad->doodadType = kind;
            doodad->setupType();
            doodadIcons.push_back(doodad->sprite ? std::make_unique<Sprite>(*doodad->sprite) : ownDoodadIcon(kind));
            doodadNames.push_back(Doodad::getTypeName(kind));
        }
    }
    statusTimer = 0;
    testRoomRequested = false;
    playWorldRequested = false;
    active = true;
    middleHeld = false;
    panOffset = sf::Vector2f(0.f, 0.f);

    if (level != nullptr) {
        const sf::View& view = target != nullptr ? target->getView() : window.getView();
        viewSize = view.getSize();
        viewCenter = view.getCenter();
        gameLevel = level;
        level->revealMap();
        shownLevel = level;

        // The level's own cell size: the room at cell (0, 0) may be missing (a cell that no room covers).
        const int cellW = std::max(1, level->roomWidth);
        const int cellH = std::max(1, level->roomHeight);
        const int gx = std::clamp(tileX / cellW, 0, std::max(0, level->roomsX - 1));
        const int gy = std::clamp(tileY / cellH, 0, std::max(0, level->roomsY - 1));
        roomGridX = gx;
        roomGridY = gy;
        Room* room = level->getRoom(gx, gy);
        if (room == nullptr) {
            LOG(L_DEBUG) << "LevelEditor::startEditing"
                         << " No room found at coords(" << gx << "," << gy << ")";
            return;
        }
        roomGridX = room->gridX;
        roomGridY = room->gridY;
        level->editExclusion.x0 = roomGridX * cellW;
        level->editExclusion.y0 = roomGridY * cellH;
        level->editExclusion.x1 = level->editExclusion.x0 + room->width;
        level->editExclusion.y1 = level->editExclusion.y0 + room->height;
        setCurrRoom(room);
        setMenu(MENU_NONE);
        if (!currRoom) {
            LOG(L_INFO) << "No room found at (" << roomGridX << ", " << roomGridY << "). Exiting level editor.";
            stopEditing();
        }
    } else {
        RoomDatabase::clearDatabaseDetails();
        setMenu(MENU_WORLD_PICKER);
        gameLevel = nullptr;
        shownLevel = nullptr;
        currRoom.reset();
        holderEntities.clear();
        roomEntities.clear();
        uidMap.clear();
    }
    leftHeld = false;
    rightHeld = false;
    viewSize = window.getView().getSize();
}

void LevelEditor::stopEditing()
{
    if (shownLevel != nullptr && shownLevel == gameLevel) {
        // The level being played is rebuilt from its (edited) room templates.
        shownLevel->removeRoomEntities();
        shownLevel->createRoomEntities();
        shownLevel->generateDisplayIndices();
        if (EntityList* entities = shownLevel->getEntities()) {
            for (const std::shared_ptr<Entity>& entity : *entities) {
                if (entity && entity->type == EntityType::HOVER_TEXT)
                    static_cast<HoverText&>(*entity).input = &input;
            }
        }
    }
    active = false;
    holderEntities.clear();
    roomEntities.clear();
    uidMap.clear();
    // A text field left in focus ends with the editor.
    input.setTextInputTarget(nullptr, 0, false);
}

void LevelEditor::pollHotkeys()
{
    input.update();
    mousePixel = sf::Mouse::getPosition(window);
    leftHeld = sf::Mouse::isButtonPressed(sf::Mouse::Left);
    rightHeld = sf::Mouse::isButtonPressed(sf::Mouse::Right);
    if (!leftHeld)
        painting = false;

    if (input.textEntryActive || (ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantCaptureKeyboard))
        return;

    const auto pressed = [this](sf::Keyboard::Key key) { return input.isKeyPressed(static_cast<int>(key)); };
    if (menu != MENU_ROOM_BROWSER && menu != MENU_CREATE_ROOM && menu != MENU_NEW_ROOM) {
        if (pressed(sf::Keyboard::F1))
            setMenu(MENU_CREATE_ROOM);
        if (pressed(sf::Keyboard::F2))
            openRoom();
        if (pressed(sf::Keyboard::F3) && currRoom)
            saveCurrRoom();
        if (pressed(sf::Keyboard::F4) && (worldMode || currRoom))
            testRoom();
        if (pressed(sf::Keyboard::Num1))
            editMode = EDIT_TILES;
        if (pressed(sf::Keyboard::Num2))
            editMode = EDIT_ENTITIES;
        if (editMode == EDIT_TILES) {
            const sf::Keyboard::Key layerKeys[5]
                = { sf::Keyboard::Q, sf::Keyboard::W, sf::Keyboard::E, sf::Keyboard::R, sf::Keyboard::T };
            for (int layer = 0; layer < 5; ++layer) {
                if (pressed(layerKeys[layer]))
                    tileLayer = layer;
            }
        } else {
            if (pressed(sf::Keyboard::Q))
                entityTool = TOOL_NEW_DELETE;
            if (pressed(sf::Keyboard::W))
                entityTool = TOOL_MOVE_MODIFY;
            if (pressed(sf::Keyboard::E))
                entityTool = TOOL_LINK;
        }
    }
    if (pressed(sf::Keyboard::F5))
        stopEditing();
    if (hotkeysEnabled) {
        if (pressed(sf::Keyboard::A))
            entitiesVisible = !entitiesVisible;
        const sf::Keyboard::Key layerToggles[5]
            = { sf::Keyboard::S, sf::Keyboard::D, sf::Keyboard::F, sf::Keyboard::G, sf::Keyboard::H };
        for (std::size_t layer = 0; layer < 5; ++layer) {
            if (pressed(layerToggles[layer]))
                layerVisible[layer] = !layerVisible[layer];
        }
    }
}

void LevelEditor::step()
{
    ++frameCounter;
    if (window.hasFocus())
        pollHotkeys();
    if (menu == MENU_WORLD_PICKER) {
        stepWorldPicker();
        return;
    }
    stepMenus();
}

void LevelEditor::stepWorldPicker()
{
    takeWorldPickerResult(ugcBrowser.step(UGCBrowser::Mode::EDITING));
    if (menu == MENU_WORLD_PICKER && statusTimer > 0 && ImGui::GetCurrentContext() != nullptr
        && ImGui::GetCurrentContext()->WithinFrameScope) {
        --statusTimer;
        showStatusMessage();
    }
}

void LevelEditor::takeWorldPickerResult(int result)
{
    if (result == UGCBrowser::RESULT_PLAY || result == UGCBrowser::RESULT_EDIT) {
        if (!takeChosenWorld())
            return;
        if (result == UGCBrowser::RESULT_PLAY) {
            playWorldRequested = true;
            return;
        }
        if (Room* first = roomDb->getFirstRoom()) {
            setCurrRoom(first);
            if (shownLevel == nullptr) {
                editLevel = createEditLevel();
                shownLevel = editLevel.get();
            }
        }
        setMenu(MENU_NONE);
    } else if (result == UGCBrowser::RESULT_CLOSE) {
        stopEditing();
    }
}

bool LevelEditor::takeChosenWorld()
{
    const RoomDatabase* chosen = ugcBrowser.selectedDatabase;
    if (chosen == nullptr) {
        LOG(L_ERROR) << "LevelEditor::step"
                     << ": no world chosen in the world browser";
        return false;
    }
    // The editor keeps a database of its own, loaded from the chosen world's file; the browser keeps its own.
    auto loaded = std::make_unique<RoomDatabase>(false, chosen->getPath());
    // A file that is there but was refused is not edited or played as an empty world: its first save would
    // replace the world's rooms with one. The picker stays open with the reason on screen.
    if (loaded->getLoadState() == RoomDatabase::LoadState::REFUSED) {
        LOG(L_ERROR) << "LevelEditor::step"
                     << ": not opening the refused world " << chosen->getPath() << ": " << loaded->getLoadRefusal();
        setStatusMessage(UGCBrowser::refusedWorldText(loaded->getLoadRefusal()), true);
        return false;
    }
    replaceRoomDb(loaded.release());
    return true;
}

void LevelEditor::replaceRoomDb(RoomDatabase* database)
{
    if (roomDbOwned && roomDb != database)
        delete roomDb;
    roomDb = database;
    roomDbOwned = database != nullptr && database != builtInRoomDatabase();
    // Nothing of the old world may stay pointed at.
    roomsOfType.clear();
    roomUidList.clear();
    nextRoomIndex = -1;
}

void LevelEditor::handleMouseButton(int button, int x, int y, bool pressed)
{
    if (!active || pointerOverGui() || !currRoom)
        return;
    mousePixel = sf::Vector2i(x, y);
    const sf::Vector2f point = target != nullptr ? target->mapPixelToCoords(mousePixel) : sf::Vector2f(mousePixel);
    const bool left = button == sf::Mouse::Left;
    const bool right = button == sf::Mouse::Right;
    if (editMode == EDIT_ENTITIES) {
        switch (entityTool) {
        case TOOL_NEW_DELETE:
            if (pressed && left)
                placeEntity();
            else if (pressed && right)
                deleteHoveredEntity();
            break;
        case TOOL_MOVE_MODIFY:
            if (left)
                entityMove(pressed);
            else if (right)
                selectHoveredEntity(pressed);
            break;
        case TOOL_LINK:
            if (left || right)
                entityLink(left, right, pressed);
            break;
        }
    } else if (left) {
        painting = pressed;
        if (pressed)
            lastPaintPoint = point;
    } else if (right && pressed) {
        lastPaintPoint = point;
    }
    if (button == sf::Mouse::Middle) {
        middleHeld = pressed;
        if (pressed)
            panAnchor = point;
    }
}

void LevelEditor::handleMouseWheel(int delta)
{
    if (!active || pointerOverGui() || !currRoom)
        return;
    const int count = static_cast<int>(hoveredEntities.size());
    if (count < 2) {
        zoom = std::clamp(zoom - static_cast<float>(delta) * 0.1f, 0.1f, 4.f);
        return;
    }
    hoverIndex = ((delta + count + hoverIndex) % count + count) % count;
}
