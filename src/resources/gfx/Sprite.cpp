/*
 * Plays sheet animations: a frame number is turned into a cell of the sheet, the cell into
 * textureRect, and textureRect into the four vertices that draw hands to the render target. Code
 * that changes textureRect has to end in updateQuad, or the picture lags behind the animation
 * state. The texture arrives separately through lazyLoadTexture, which then fits frame size,
 * origin and grid to the real sheet; setPalette just clears the pointer so that this path runs
 * again. Construction, copying, assignment, remake and destruction keep the owner's sprite list in
 * step with the owner pointer.
 */
#include "resources/gfx/Sprite.h"

#include "base/Log.h"
#include "base/RecyclingAllocator.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/SpriteEntityInterface.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <cmath>
#include <mutex>
#include <vector>

namespace {

// The sheet names of sprites gone, waiting with their memory for the next sprite's name: a sheet's name is
// usually longer than a text holds without memory of its own. Every thread draws from the same names.
class SpareNames {
public:
    // With this many names waiting, give leaves the text alone and its own destructor frees it,
    // which bounds what the pool holds.
    static constexpr std::size_t MAX_SPARE = 512;

    // Sets name (empty, without memory) to text, in the memory of a spare name when there is one.
    static void assign(std::string& name, const std::string& text)
    {
        if (text.size() > SHORT) {
            SpareNames& spares = instance();
            std::lock_guard<std::mutex> lock(spares.mutex_);
            if (!spares.names_.empty()) {
                // The spare arrives with its old characters, which the assign below overwrites
                // after the lock is released.
                name.swap(spares.names_.back());
                spares.names_.pop_back();
            }
        }
        name.assign(text);
    }
    static void give(std::string& name) noexcept
    {
        if (name.capacity() <= SHORT)
            return;
        SpareNames& spares = instance();
        std::lock_guard<std::mutex> lock(spares.mutex_);
        if (spares.names_.size() < MAX_SPARE)
            spares.names_.emplace_back().swap(name);
    }

private:
    // What a text holds in place.
    static constexpr std::size_t SHORT = 15;
    // Reserving everything up front means that emplace_back in give has no need to reallocate
    // inside a noexcept function.
    SpareNames() { names_.reserve(MAX_SPARE); }
    // Never destroyed: sprites that static destructors drop late still find it.
    static SpareNames& instance()
    {
        static SpareNames* const spares = new SpareNames;
        return *spares;
    }

    std::mutex mutex_;
    std::vector<std::string> names_;
};

// The spares of plain sprites; a derived kind (a larger object) comes from the heap.
using SpriteBlocks = SpareBlocks<(sizeof(Sprite) + 15) / 16 * 16, alignof(Sprite)>;

} // namespace

Sprite::Sprite()
{
    // With a frame size of 0, fitToSheet divides the origin by 1, so 0.5 acts as a fraction: a
    // sheet 40 wide puts the origin at 20.
    setOrigin(0.5f, 0.5f);
}

Sprite::Sprite(const std::string& fileName_, int frameWidth_, int frameHeight_, int frameCount_, int ticksPerFrame_,
    float offsetX_, float offsetY_, bool looping_, bool useMask_, std::weak_ptr<SpriteEntityInterface> owner_)
    : textureRect(0, 0, frameWidth_, frameHeight_)
    , frameWidth(frameWidth_)
    , frameHeight(frameHeight_)
    , frameCount(frameCount_)
    , ticksPerFrame(ticksPerFrame_)
    , offsetX(offsetX_)
    , offsetY(offsetY_)
    , looping(looping_)
    , useMask(useMask_)
{
    SpareNames::assign(fileName, fileName_);
    // The origin has to be set before the sheet is fetched, because fitToSheet reads it as a
    // fraction of the frame size.
    setOrigin(frameWidth * 0.5f, frameHeight * 0.5f);
    updateQuad();
    // The palette texts are still empty here, so the sheet as loaded without a palette settles the
    // grid and a frame count of -1. Joining the owner comes last: if the entity wears a palette,
    // addSprite clears the texture again and the next draw fetches the swapped sheet.
    lazyLoadTexture();
    if (auto entity = owner_.lock()) {
        owner = owner_;
        entity->addSprite(this);
    }
}

Sprite::Sprite(const Sprite& other)
    : sf::Transformable()
    , flipped(other.flipped)
    , texture(other.texture)
    , textureRect(other.textureRect)
    , frameWidth(other.frameWidth)
    , frameHeight(other.frameHeight)
    , currentFrame(other.currentFrame)
    , frameCount(other.frameCount)
    , tick(other.tick)
    , ticksPerFrame(other.ticksPerFrame)
    , offsetX(other.offsetX)
    , offsetY(other.offsetY)
    , paused(other.paused)
    , looping(other.looping)
    , rows(other.rows)
    , columns(other.columns)
    , padded(other.padded)
    , useMask(other.useMask)
    , firstFrameHold(other.firstFrameHold)
    , reversed(other.reversed)
    , finished(other.finished)
    , useOutline(other.useOutline)
{
    SpareNames::assign(fileName, other.fileName);
    // This reads flipped, the offsets and textureRect, so those must be in place; it also builds
    // the vertices, which the list above does not copy.
    takePlacementFrom(other);
    // The palette is not copied: the copy gets its owner's palette, if any, when it registers.
    if (auto entity = other.owner.lock()) {
        owner = other.owner;
        entity->addSprite(this);
    }
}

Sprite& Sprite::operator=(const Sprite& other)
{
    // Without this test a self-assignment would end with the sprite listed but its owner reset,
    // and the destructor could no longer take it out of the list.
    if (this == &other)
        return *this;

    // The shared pointer keeps the entity alive until the registration has moved. It is null when
    // the source has no living owner; this sprite then leaves its old list and joins none.
    std::shared_ptr<SpriteEntityInterface> newOwner = other.owner.lock();
    // A sprite is in one list only, its owner's: leaving a different owner keeps that true.
    if (std::shared_ptr<SpriteEntityInterface> oldOwner = owner.lock(); oldOwner && oldOwner != newOwner)
        oldOwner->removeSprite(this);

    flipped = other.flipped;
    texture = other.texture;
    textureRect = other.textureRect;
    frameWidth = other.frameWidth;
    frameHeight = other.frameHeight;
    currentFrame = other.currentFrame;
    frameCount = other.frameCount;
    tick = other.tick;
    ticksPerFrame = other.ticksPerFrame;
    offsetX = other.offsetX;
    offsetY = other.offsetY;
    paused = other.paused;
    looping = other.looping;
    rows = other.rows;
    columns = other.columns;
    padded = other.padded;
    useMask = other.useMask;
    fileName = other.fileName;
    paletteGroup = other.paletteGroup;
    paletteName = other.paletteName;
    owner = other.owner;
    firstFrameHold = other.firstFrameHold;
    reversed = other.reversed;
    finished = other.finished;
    useOutline = other.useOutline;

    takePlacementFrom(other);

    if (newOwner) {
        // The registration moves from the source to this sprite.
        newOwner->removeSprite(&other);
        other.owner.reset();
        // If both sprites had the same owner, this one is already listed and addSprite adds no
        // second entry. It still applies the entity's palette, which clears the texture just
        // copied.
        newOwner->addSprite(this);
    }
    return *this;
}

Sprite::~Sprite()
{
    // Once the entity's last shared pointer is gone the lock gives null, so a sprite that dies
    // along with its entity does not reach into the list being torn down.
    if (auto entity = owner.lock())
        entity->removeSprite(this);
    SpareNames::give(fileName);
}


void* Sprite::operator new(std::size_t size)
{
    // A derived class inherits this operator with its own larger size, which would not fit a spare
    // block.
    return size == sizeof(Sprite) ? SpriteBlocks::take() : ::operator new(size);
}

void Sprite::operator delete(void* block, std::size_t size) noexcept
{
    if (block == nullptr)
        return;
    // The virtual destructor makes delete pass the size of the real object, so this test picks the
    // same source as operator new did.
    if (size == sizeof(Sprite))
        SpriteBlocks::give(block);
    else
        ::operator delete(block);
}

void Sprite::remake(const std::string& fileName_, int frameWidth_, int frameHeight_, int frameCount_,
    int ticksPerFrame_, float offsetX_, float offsetY_, bool looping_, bool useMask_,
    std::weak_ptr<SpriteEntityInterface> owner_)
{
    const std::shared_ptr<SpriteEntityInterface> newOwner = owner_.lock();
    if (std::shared_ptr<SpriteEntityInterface> oldOwner = owner.lock(); oldOwner && oldOwner != newOwner)
        oldOwner->removeSprite(this);
    // The member stays empty when the new owner is missing or expired; otherwise it is set again
    // at the end.
    owner.reset();

    // Every member as the constructor leaves it.
    static_cast<sf::Transformable&>(*this) = sf::Transformable();
    flipped = false;
    for (sf::Vertex& vertex : vertices)
        vertex = sf::Vertex();
    // Left in place, the old pointer would make lazyLoadTexture below return at once and keep the
    // previous sheet.
    texture = nullptr;
    textureRect = sf::IntRect(0, 0, frameWidth_, frameHeight_);
    frameWidth = frameWidth_;
    frameHeight = frameHeight_;
    currentFrame = 0;
    frameCount = frameCount_;
    tick = 0;
    ticksPerFrame = ticksPerFrame_;
    offsetX = offsetX_;
    offsetY = offsetY_;
    paused = false;
    looping = looping_;
    rows = 1;
    columns = 1;
    padded = false;
    useMask = useMask_;
    // The caller may pass this sprite's own name, as getFileName returns a reference to it; it is
    // then already right.
    if (&fileName_ != &fileName)
        fileName.assign(fileName_);
    paletteGroup.clear();
    // The palette texts, like useOutline below, must be reset before the fetch, since they choose
    // which rendition is loaded.
    paletteName.clear();
    firstFrameHold = 0;
    reversed = false;
    finished = false;
    useOutline = false;

    setOrigin(frameWidth * 0.5f, frameHeight * 0.5f);
    updateQuad();
    lazyLoadTexture();
    if (newOwner) {
        owner = owner_;
        newOwner->addSprite(this);
    }
}

void Sprite::takePlacementFrom(const Sprite& other)
{
    setRotation(other.getRotation());
    const sf::Vector2f scale = other.getScale();
    // The sign comes from this sprite's flipped and the size from the source, so flag and scale
    // agree.
    setScale(flipped ? -std::abs(scale.x) : std::abs(scale.x), scale.y);
    // The anchor is copied, not the raw transform: getPosition takes the source's offset out and
    // setPosition puts this sprite's own back in.
    setPosition(other.getPosition());
    setOrigin(other.getOrigin());
    // The frame is already current, so this does no more than set tick to 0; textureRect keeps the
    // source's cut.
    setFrame(currentFrame);
    updateQuad();
    // updateQuad writes positions and texture coordinates but no colours, so tint and alpha are
    // carried over here.
    for (int i = 0; i < 4; ++i)
        vertices[i].color = other.vertices[i].color;
}

// With 4 columns and frames of 32 by 32, frame 6 is column 2, row 1: its corner is (64, 32)
// unpadded. Padded cells are 34 wide with a border of one texel, which gives (2 * 34 + 1, 1 * 34 +
// 1) = (69, 35). The frame must not be negative; the callers clamp it first.
sf::Vector2i Sprite::cellOf(int frame, bool usePadding) const
{
    // A sheet whose grid is not known yet (or is malformed) counts as one column.
    const int gridColumns = columns > 0 ? columns : 1;
    const int column = frame % gridColumns;
    const int row = frame / gridColumns;
    if (usePadding)
        return sf::Vector2i(column * (frameWidth + 2) + 1, row * (frameHeight + 2) + 1);
    return sf::Vector2i(column * frameWidth, row * frameHeight);
}

// The frame changes on the call that takes tick past ticksPerFrame: with 3, three calls keep the
// frame and the fourth moves on. A paused sprite neither counts nor recuts.
void Sprite::animate(sf::Vector2i texelOffset, sf::Vector2f sizeFactor)
{
    if (paused)
        return;
    ++tick;
    if (tick <= ticksPerFrame) {
        // A plain call leaves an earlier recut standing until the frame changes.
        if (texelOffset == sf::Vector2i(0, 0) && sizeFactor == sf::Vector2f(1.f, 1.f))
            return;
    } else {
        // With ticksPerFrame 3 and a hold of 5, frame 0 stays while tick is below 8, so the eighth
        // call leaves it. The tick is not reset on the way.
        if (currentFrame == 0 && tick < ticksPerFrame + firstFrameHold)
            return; // frame 0 is held a while longer
        // With 4 frames, stepping on from frame 3 gives 4, which wraps to 0 when looping;
        // otherwise the sprite stays on 3 and finished is set. So finished comes when the end
        // frame's time is up, not when that frame first shows. Reversed play does the same below
        // 0.
        currentFrame += reversed ? -1 : 1;
        if (currentFrame < 0) {
            if (looping) {
                currentFrame = frameCount - 1;
            } else {
                currentFrame = 0;
                finished = true;
            }
        }
        if (currentFrame >= frameCount) {
            if (looping) {
                currentFrame = 0;
            } else {
                currentFrame = frameCount - 1;
                finished = true;
            }
        }
        // A sheet without frames (count 0, or -1 before the sheet is known) stays on frame 0.
        if (currentFrame < 0)
            currentFrame = 0;
        tick = 0;
    }
    // The size factor changes how much of the sheet is shown, not the scale: a width of 25 with
    // factor 0.5 is cut to 12, fractions being dropped, and the quad shrinks with it.
    const sf::Vector2i cell = cellOf(currentFrame, false);
    setTextureRect(sf::IntRect(cell.x + texelOffset.x, cell.y + texelOffset.y,
        static_cast<int>(frameWidth * sizeFactor.x), static_cast<int>(frameHeight * sizeFactor.y)));
}

void Sprite::setFrame(int frame)
{
    tick = 0;
    // The tick restarts even when the frame stays, but the rectangle is left alone, including any
    // recut by animate.
    if (frame == currentFrame)
        return;
    if (frame < 0)
        frame = 0;
    // With 4 frames a request for 9 gives 3; a count of 0 or -1 gives 0.
    if (frame > frameCount - 1)
        frame = frameCount - 1 < 0 ? 0 : frameCount - 1;
    currentFrame = frame;
    const sf::Vector2i cell = cellOf(currentFrame, padded);
    // Just the corner moves and the size stays as it was. Writing the fields directly bypasses
    // setTextureRect, hence the updateQuad call.
    textureRect.left = cell.x;
    textureRect.top = cell.y;
    updateQuad();
}

void Sprite::resetAnimation()
{
    currentFrame = reversed ? frameCount - 1 : 0;
    if (currentFrame < 0)
        currentFrame = 0;
    tick = 0;
    finished = false;
    const sf::Vector2i cell = cellOf(currentFrame, false);
    // The full frame size also undoes a recut left by animate.
    setTextureRect(sf::IntRect(cell.x, cell.y, frameWidth, frameHeight));
}

void Sprite::setFlipped(bool value)
{
    if (value == flipped)
        return;
    flipped = value;
    const sf::Vector2f scale = getScale();
    // The absolute value keeps the size of a scale set earlier. The transform does not move, so
    // with offsetX 4 a sprite placed at 100 (transform at 96) reads back as 92 until it is placed
    // again.
    setScale(flipped ? -std::abs(scale.x) : std::abs(scale.x), scale.y);
}

// With offsetX 4, an anchor at x 100 puts the transform at 96, or at 104 when flipped; y is
// treated alike in both cases. The base method is hidden, not overridden, so a call through
// sf::Transformable skips the offset.
void Sprite::setPosition(float x, float y)
{
    if (flipped)
        sf::Transformable::setPosition(x + offsetX, y - offsetY);
    else
        sf::Transformable::setPosition(x - offsetX, y - offsetY);
}

// Exact inverse of setPosition for the current flipped state; takePlacementFrom relies on that.
sf::Vector2f Sprite::getPosition() const
{
    const sf::Vector2f position = sf::Transformable::getPosition();
    if (flipped)
        return sf::Vector2f(position.x - offsetX, position.y + offsetY);
    return sf::Vector2f(position.x + offsetX, position.y + offsetY);
}

void Sprite::setColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    for (sf::Vertex& vertex : vertices) {
        vertex.color.r = red;
        vertex.color.g = green;
        vertex.color.b = blue;
    }
}

void Sprite::setAlpha(std::uint8_t alpha)
{
    for (sf::Vertex& vertex : vertices)
        vertex.color.a = alpha;
}

void Sprite::setTexture(sf::Texture* newTexture, bool resetRect)
{
    if (newTexture == nullptr)
        return;
    // The empty rectangle occurs for sprites made with a frame size of 0 by 0. The test needs the
    // old texture pointer, so the new one is stored afterwards.
    if (resetRect || (texture == nullptr && textureRect == sf::IntRect(0, 0, 0, 0))) {
        const sf::Vector2u size = newTexture->getSize();
        setTextureRect(sf::IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y)));
    }
    texture = newTexture;
}

void Sprite::setTextureRect(const sf::IntRect& rect)
{
    if (rect == textureRect)
        return;
    textureRect = rect;
    updateQuad();
}

// An empty group or name brings back the plain sheet, and a sprite using its mask or outline
// ignores the palette.
void Sprite::setPalette(const std::string& group, const std::string& name)
{
    texture = nullptr;
    paletteGroup = group;
    paletteName = name;
}

// Mask comes before outline, outline before palette, and palette before the plain sheet. When a
// fetch gives null the pointer stays null, so each later draw tries again.
void Sprite::lazyLoadTexture()
{
    if (texture != nullptr)
        return;

    if (useMask) {
        setTexture(ResourceManager::getTextureMask(fileName));
    } else if (useOutline) {
        setTexture(ResourceManager::getTextureOutlineMask(fileName));
    } else if (!paletteGroup.empty() && !paletteName.empty()) {
        sf::Texture* swapped = ResourceManager::getTextureAltPalette(fileName, paletteGroup, paletteName);
        if (swapped == nullptr) {
            LOG(L_WARNING) << "Sprite::lazyLoadTexture"
                           << ": palette swap not found! {" << fileName << "," << paletteGroup << "," << paletteName
                           << "}";
            return;
        }
        setTexture(swapped);
    } else {
        setTexture(ResourceManager::getTexture(fileName, false));
    }

    if (texture == nullptr)
        return;
    const sf::Vector2u size = texture->getSize();
    fitToSheet(size.x, size.y);
}

void Sprite::fitToSheet(unsigned sheetWidth, unsigned sheetHeight)
{
    // The origin keeps its place as a fraction of the frame while the frame size may change.
    const sf::Vector2f origin = getOrigin();
    // A frame 64 wide with its origin at 32 gives 0.5; cut down to a sheet 40 wide, its origin
    // becomes 20.
    const float fractionX = origin.x / (frameWidth != 0 ? static_cast<float>(frameWidth) : 1.f);
    const float fractionY = origin.y / (frameHeight != 0 ? static_cast<float>(frameHeight) : 1.f);

    // The sign is tested first because a negative width cast to unsigned would become a huge
    // number.
    if (frameWidth <= 0 || static_cast<unsigned>(frameWidth) > sheetWidth) {
        frameWidth = static_cast<int>(sheetWidth);
        textureRect.width = frameWidth;
    }
    if (frameHeight <= 0 || static_cast<unsigned>(frameHeight) > sheetHeight) {
        frameHeight = static_cast<int>(sheetHeight);
        textureRect.height = frameHeight;
    }
    setOrigin(frameWidth * fractionX, frameHeight * fractionY);

    // An empty sheet leaves a grid of no cells rather than a division by zero.
    rows = frameHeight > 0 ? static_cast<int>(sheetHeight / static_cast<unsigned>(frameHeight)) : 0;
    columns = frameWidth > 0 ? static_cast<int>(sheetWidth / static_cast<unsigned>(frameWidth)) : 0;
    // A sheet of 128 by 64 with frames of 32 by 32 has 2 rows and 4 columns, so -1 becomes 8. A
    // later fetch finds the count resolved and keeps it.
    if (frameCount == -1)
        frameCount = rows * columns;

    // A leading '@' in the name marks a padded sheet, whose cells are 2 texels larger each way, as
    // in cellOf: 136 texels hold 4 columns of 32-wide frames.
    if (!fileName.empty() && fileName[0] == '@') {
        padded = true;
        rows = static_cast<int>(sheetHeight / static_cast<unsigned>(frameHeight + 2));
        columns = static_cast<int>(sheetWidth / static_cast<unsigned>(frameWidth + 2));
    }
    updateQuad();
}

// The corners run top left, bottom left, top right, bottom right, the order a triangle strip needs
// to fill the rectangle. Positions start at (0, 0) and measure one unit per texel; scale, origin
// and placement come from the transform.
void Sprite::updateQuad()
{
    const float left = static_cast<float>(textureRect.left);
    const float top = static_cast<float>(textureRect.top);
    const float width = static_cast<float>(textureRect.width);
    const float height = static_cast<float>(textureRect.height);
    vertices[0].position = sf::Vector2f(0.f, 0.f);
    vertices[1].position = sf::Vector2f(0.f, height);
    vertices[2].position = sf::Vector2f(width, 0.f);
    vertices[3].position = sf::Vector2f(width, height);
    vertices[0].texCoords = sf::Vector2f(left, top);
    vertices[1].texCoords = sf::Vector2f(left, top + height);
    vertices[2].texCoords = sf::Vector2f(left + width, top);
    vertices[3].texCoords = sf::Vector2f(left + width, top + height);
}

void Sprite::draw(sf::RenderTarget& target, sf::RenderStates states)
{
    // This must come before getTransform, because fitting a newly fetched sheet can move the
    // origin.
    lazyLoadTexture();
    if (texture == nullptr)
        return;
    states.texture = texture;
    states.transform *= getTransform();
    target.draw(vertices, 4, sf::TriangleStrip, states);
}
