#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sf {
class RenderTarget;
class Texture;
} // namespace sf
class SpriteEntityInterface;

// An animated image cut from a sprite sheet: equal frames laid out row by row, stepped at a fixed number of
// steps per frame and drawn as one textured quad with the sprite's own transform.
//
// The sheet is named by its file name and fetched from the resource manager only when it is first needed (the
// plain sheet, its mask or outline rendition, or a palette-swapped copy). Stepping the animation never touches
// the texture, so game rules run without a graphics context.
//
// The position of a sprite is its anchor point: the transform sits at the anchor minus the draw offset
// (mirrored when flipped). A sprite may belong to an entity: it then sits in that entity's sprite list, joins
// it on construction and on copy, hands its entry over on assignment and leaves it when destroyed.
class Sprite : public sf::Transformable {
public:
    Sprite();
    // A frame width or height of 0 means the whole sheet; a frame count of -1 means every cell of the sheet.
    // Fetches the texture at once, then joins the owner's sprite list when the owner is alive.
    Sprite(const std::string& fileName, int frameWidth, int frameHeight, int frameCount, int ticksPerFrame,
        float offsetX, float offsetY, bool looping, bool useMask,
        std::weak_ptr<SpriteEntityInterface> owner = std::weak_ptr<SpriteEntityInterface>());
    // Copies the animation and the look (not the palette) and joins the source's owner, which may hand the copy
    // its palette. The copy starts its current frame afresh (tick 0).
    Sprite(const Sprite& other);
    // Copies everything, palette and owner included, and takes the source's place in the owner's sprite list:
    // the source leaves the list and forgets its owner. A target that belonged to another entity leaves that
    // entity's list first.
    Sprite& operator=(const Sprite& other);
    virtual ~Sprite();

    // A sprite's memory waits among the spare blocks of its size when it goes, for the next sprite: a shot, a
    // swing or a dropped item makes its pictures without an allocation for them once the game is under way.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // Makes this sprite what a new one made with these arguments would be, in place: the sprite leaves its owner's
    // list for the new owner's (or stays in it when that is the same), and its texts keep their memory.
    void remake(const std::string& fileName, int frameWidth, int frameHeight, int frameCount, int ticksPerFrame,
        float offsetX, float offsetY, bool looping, bool useMask,
        std::weak_ptr<SpriteEntityInterface> owner = std::weak_ptr<SpriteEntityInterface>());

    // One animation step. The texel offset and size factor, when not (0, 0) and (1, 1), also recut the current
    // frame on steps that keep it.
    void animate(sf::Vector2i texelOffset = sf::Vector2i(0, 0), sf::Vector2f sizeFactor = sf::Vector2f(1.f, 1.f));
    // Jumps to a frame (clamped to the sheet) and restarts its tick count.
    void setFrame(int frame);
    // Back to the first frame (the last when reversed); clears finished.
    void resetAnimation();
    int getFrame() const { return currentFrame; }
    int getTick() const { return tick; }
    bool isFinished() const { return finished; }
    // Marks a non-looping animation as played out (a copy told so by its authority).
    void setFinished(bool value) { finished = value; }
    bool isFlipped() const { return flipped; }
    bool isPaused() const { return paused; }
    bool isLooping() const { return looping; }
    void setPaused(bool value) { paused = value; }
    void setLooping(bool value) { looping = value; }
    void setTicksPerFrame(int ticks) { ticksPerFrame = ticks; }
    int getTicksPerFrame() const { return ticksPerFrame; }

    // Mirrors the sprite horizontally by the sign of the x scale.
    void setFlipped(bool value);
    // Places the anchor point.
    void setPosition(float x, float y);
    void setPosition(const sf::Vector2f& position) { setPosition(position.x, position.y); }
    // The anchor point.
    sf::Vector2f getPosition() const;
    // Sets the colour channels of all four corners; alpha is left alone.
    void setColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // Sets the alpha of all four corners.
    void setAlpha(std::uint8_t alpha);
    sf::Color getColor() const { return vertices[0].color; }

    // Uses the texture (not owned; null changes nothing). With reset, or for a sprite that had no texture and an
    // empty rectangle, the rectangle becomes the whole texture.
    void setTexture(sf::Texture* newTexture, bool resetRect = false);
    // Shows this part of the sheet.
    void setTextureRect(const sf::IntRect& rect);
    // Fetches the sheet from the resource manager when the sprite has none yet.
    void lazyLoadTexture();
    // Forgets the texture and selects the palette-swapped sheet; the next draw fetches it.
    void setPalette(const std::string& group, const std::string& name);
    // Forgets the texture; the next draw fetches it again.
    void dropTexture() { texture = nullptr; }
    // Fits the frame grid to a sheet of this size: cuts frames larger than the sheet (or of size 0) down to it,
    // counts rows and columns, resolves a frame count of -1 and recognises padded sheets. The texture fetch
    // calls it once it has a sheet.
    void fitToSheet(unsigned sheetWidth, unsigned sheetHeight);
    // Draws the current frame; nothing while the sheet is missing.
    void draw(sf::RenderTarget& target, sf::RenderStates states = sf::RenderStates::Default);

    const sf::Texture* getTexture() const { return texture; }
    const sf::IntRect& getTextureRect() const { return textureRect; }
    const sf::Vertex* getVertices() const { return vertices; }
    int getFrameWidth() const { return frameWidth; }
    int getFrameHeight() const { return frameHeight; }
    int getFrameCount() const { return frameCount; }
    int getRows() const { return rows; }
    int getColumns() const { return columns; }
    float getOffsetX() const { return offsetX; }
    float getOffsetY() const { return offsetY; }
    bool isPadded() const { return padded; }
    bool usesMask() const { return useMask; }
    const std::string& getFileName() const { return fileName; }
    const std::string& getPaletteGroup() const { return paletteGroup; }
    const std::string& getPaletteName() const { return paletteName; }
    std::shared_ptr<SpriteEntityInterface> getOwner() const { return owner.lock(); }

private:
    // Rebuilds the quad's corners and texture coordinates from textureRect.
    void updateQuad();
    // Top-left corner of a frame's cell, unpadded or padded.
    sf::Vector2i cellOf(int frame, bool usePadding) const;
    // Copies the placement and look of another sprite after the members were copied.
    void takePlacementFrom(const Sprite& other);

    bool flipped = false;
    sf::Vertex vertices[4];
    sf::Texture* texture = nullptr;
    sf::IntRect textureRect { 0, 0, 1, 1 };
    int frameWidth = 0;
    int frameHeight = 0;
    int currentFrame = 0;
    int frameCount = 1;
    int tick = 0;
    int ticksPerFrame = 0;
    float offsetX = 0.f;
    float offsetY = 0.f;
    bool paused = false;
    bool looping = false;
    int rows = 1;
    int columns = 1;
    bool padded = false;
    bool useMask = false;
    std::string fileName;
    std::string paletteGroup;
    std::string paletteName;
    // Mutable because an assignment takes the registration away from its source.
    mutable std::weak_ptr<SpriteEntityInterface> owner;

public:
    // Set directly by the owners that need them.
    int firstFrameHold = 0; // extra steps spent on frame 0, on top of the ticks per frame
    bool reversed = false; // animate backwards
    bool finished = false; // a non-looping animation reached its end; only resetAnimation clears it
    bool useOutline = false; // draw the outline rendition of the sheet
};
