#pragma once

#include <string>
#include <vector>

class Sprite;

// The part of an entity that its sprites know about: the list of sprites that belong to it and the palette the
// entity currently wears. Every entity derives from it; a sprite made for an entity joins the list and keeps a
// weak reference back, so the entity can switch the palette of all its sprites at once.
//
// The list holds plain non-owning pointers, each sprite at most once. A sprite removes itself when it is
// destroyed and hands its entry over when another sprite is assigned from it, so the list never names a dead
// sprite.
class SpriteEntityInterface {
public:
    SpriteEntityInterface() = default;
    // A copied entity starts with no sprites of its own: its sprite members register themselves as they are
    // copied. The palette is kept.
    SpriteEntityInterface(const SpriteEntityInterface& other);
    SpriteEntityInterface& operator=(const SpriteEntityInterface& other);
    virtual ~SpriteEntityInterface();

    // Appends the sprite unless it is already in the list; then, when a palette is set, drops the sprite's
    // texture and gives it that palette, so its next draw loads the palette-swapped sheet.
    void addSprite(Sprite* sprite);
    // Removes the first entry equal to the sprite; the others keep their order. Unknown sprites are ignored.
    void removeSprite(const Sprite* sprite);
    // Gives every sprite in the list the palette (dropping their textures) and remembers it for sprites added
    // later.
    void setPalette(const std::string& paletteGroup, const std::string& paletteName);

    const std::vector<Sprite*>& getSprites() const { return sprites; }
    const std::string& getPaletteGroup() const { return paletteGroup; }
    const std::string& getPaletteName() const { return paletteName; }

private:
    std::vector<Sprite*> sprites;
    std::string paletteGroup;
    std::string paletteName;
};
