// The attack-script editor's preview: the wielder, the weapon and the aiming arm posed by the current keyframe,
// the held projectile, the hit shapes with the area they sweep, the effect cues, the direction markers, the axes
// and the guide of a running rotation or scale. Also the rebuilding of the preview's sprites and projectile.
#include "editors/AttackScriptEditor.h"

#include "base/Geometry.h"
#include "combat/Projectile.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cmath>

namespace {

const sf::Color TRANSPARENT(0, 0, 0, 0);

// The colour comes in by value, so the caller's own stays unchanged and the constants such as
// sf::Color::Blue can be passed directly.
sf::Color withAlpha(sf::Color colour, sf::Uint8 alpha)
{
    colour.a = alpha;
    return colour;
}

// The angle in degrees of the x axis (the mirrored one while flipped) under the transform; 0 when it collapses.
float axisAngle(const sf::Transform& transform, bool flipped)
{
    // Subtracting the transformed origin removes the translation, which leaves the direction of
    // the axis. While flipped the probe is (-1, 0): under a plain mirror, scale (-1, 1), it lands
    // on (1, 0) and gives 0 degrees, where (1, 0) would give 180.
    const sf::Vector2f o = transform.transformPoint(0.f, 0.f);
    const sf::Vector2f e = transform.transformPoint(flipped ? -1.f : 1.f, 0.f);
    if (e == o)
        return 0.f;
    return std::atan2(e.y - o.y, e.x - o.x) * 57.29578f;
}

// The points must already run round a convex outline, as sf::ConvexShape does not sort them. With
// fewer than three points SFML draws nothing, so a shape still short of corners does no harm here.
void drawPolygon(sf::RenderTarget& target, const std::vector<sf::Vector2f>& points, sf::Color fill, sf::Color outline,
    float thickness)
{
    sf::ConvexShape polygon(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        polygon.setPoint(i, points[i]);
    polygon.setFillColor(fill);
    polygon.setOutlineColor(outline);
    polygon.setOutlineThickness(thickness);
    target.draw(polygon);
}

void drawRing(sf::RenderTarget& target, sf::Vector2f centre, float radius, sf::Color outline)
{
    sf::CircleShape ring(radius, 30);
    // With the origin moved to the middle of the circle, setPosition places its centre and not the
    // corner of its bounding box. The radius and the 0.1 outline are in preview units, so both
    // grow and shrink with the zoom.
    ring.setOrigin(radius, radius);
    ring.setPosition(centre);
    ring.setFillColor(TRANSPARENT);
    ring.setOutlineColor(outline);
    ring.setOutlineThickness(0.1f);
    target.draw(ring);
}

// A sprite of a sheet the resource manager holds, every frame at one tick each; null without the sheet.
std::unique_ptr<Sprite> makeSprite(const std::string& sheet, int width, int height)
{
    if (sheet.empty() || ResourceManager::getTexture(sheet) == nullptr)
        return nullptr;
    return std::make_unique<Sprite>(sheet, width, height, -1, 1, 0.f, 0.f, true, false);
}

} // namespace

// ---- Rebuilding the preview ----

void AttackScriptEditor::loadWielderSprites()
{
    // Both sprites go before the script is checked, so a call after the script has closed leaves
    // none behind. Either may be null afterwards, independently of the other, and draw() tests
    // each one.
    wielderSprite.reset();
    wielderOverlaySprite.reset();
    if (!script)
        return;
    wielderSprite = makeSprite(script->weilderSpriteName, script->weilderSpriteWidth, script->weilderSpriteHeight);
    wielderOverlaySprite = makeSprite(
        script->weilderOverlaySpriteName, script->weilderOverlaySpriteWidth, script->weilderOverlaySpriteHeight);
}

// The anchor is a fraction of the frame: a frame 16 wide with anchor.x 0.25 gets its origin at 4.
// The arm is later positioned and turned about that point, which draw() puts on the aim position.
// draw() does not recompute the origin, so a changed anchor or sheet needs this to run again.
void AttackScriptEditor::loadAimArmSprite()
{
    aimArmSprite.reset();
    if (!script)
        return;
    aimArmSprite = makeSprite(script->aimArmSpriteName, script->aimArmSpriteWidth, script->aimArmSpriteHeight);
    if (aimArmSprite)
        aimArmSprite->setOrigin(static_cast<float>(aimArmSprite->getFrameWidth()) * script->aimArmAnchor.x,
            static_cast<float>(aimArmSprite->getFrameHeight()) * script->aimArmAnchor.y);
}

void AttackScriptEditor::loadWeaponSprite()
{
    weaponSprite.reset();
    if (!weapon)
        return;
    weaponSprite = makeSprite(weapon->spriteSheetName, weapon->spriteWidth, weapon->spriteHeight);
    if (!weaponSprite)
        return;
    // The frame number and the origin are set here, while position, angle and scale are set anew
    // by each draw(). The origin is the point of the sprite that lands on the keyframe's own (0,
    // 0).
    weaponSprite->setFrame(weapon->spriteFrame);
    weaponSprite->setOrigin(static_cast<float>(weaponSprite->getFrameWidth()) * weapon->spriteAnchor.x,
        static_cast<float>(weaponSprite->getFrameHeight()) * weapon->spriteAnchor.y);
}

void AttackScriptEditor::rebuildPreviewProjectile()
{
    previewProjectile.reset();
    // The open weapon's type wins when it lies in 0 to 44, otherwise the script's is tried. A
    // weapon with -1 and a script with 12 give 12; with neither in range there is no preview
    // projectile. The range check also makes the cast to std::uint8_t lossless.
    int kind = -1;
    if (weapon && weapon->defaultProjectileType >= 0 && weapon->defaultProjectileType <= 44)
        kind = weapon->defaultProjectileType;
    else if (script && script->defaultProjectileType >= 0 && script->defaultProjectileType <= 44)
        kind = script->defaultProjectileType;
    if (kind < 0)
        return;
    // Shown only: never added to a level.
    previewProjectile = std::make_shared<Projectile>(0.f, 0.f, 0.f, 0.f, static_cast<std::uint8_t>(kind), 2, 1, 7,
        nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    previewProjectile->setupSprite();
}

// ---- Derived placements ----

sf::Vector2f AttackScriptEditor::getWeaponPosition(std::size_t k) const
{
    if (!script || script->keyframes.empty())
        return {};
    return script->keyFrameToWorldTransform(k, horizontalFlip, previewAimDegrees, previewWielderRotation)
        .transformPoint(0.f, 0.f);
}

// The flip goes into axisAngle as well as into the transform. The result therefore holds the turn
// without the mirroring, and whoever draws with it has to mirror separately, as draw() does
// through a negative x scale.
float AttackScriptEditor::getWeaponAngle(std::size_t k) const
{
    if (!script || script->keyframes.empty())
        return 0.f;
    return axisAngle(
        script->keyFrameToWorldTransform(k, horizontalFlip, previewAimDegrees, previewWielderRotation), horizontalFlip);
}

sf::Vector2f AttackScriptEditor::getAimPosition(std::size_t k) const
{
    if (!script || script->keyframes.empty())
        return {};
    return script->aimToWorldTransform(k, horizontalFlip, previewAimDegrees, previewWielderRotation)
        .transformPoint(0.f, 0.f);
}

float AttackScriptEditor::getAimAngle(std::size_t k) const
{
    if (!script || script->keyframes.empty())
        return 0.f;
    return axisAngle(
        script->aimToWorldTransform(k, horizontalFlip, previewAimDegrees, previewWielderRotation), horizontalFlip);
}

// ---- Drawing ----

void AttackScriptEditor::draw()
{
    if (renderTarget == nullptr)
        return;
    sf::RenderTarget& target = *renderTarget;
    // The view has to be set before anything is drawn, because all positions below are in preview
    // units. It stays set on the target after the return.
    target.setView(view);
    target.clear(backgroundColor);
    const bool scriptOpen = script && !script->keyframes.empty();
    // keyframeIndex must name an existing keyframe whenever the script has some: it is used below
    // as an index without a further check. Without an open script k is just a placeholder 0.
    const std::size_t k = scriptOpen ? static_cast<std::size_t>(keyframeIndex) : 0;
    const sf::Transform t = keyframeTransform();
    // This dereferences script, so it may be called only where scriptOpen holds. The uses below
    // are all behind that condition or one that includes it.
    const auto transformOf = [&](std::size_t j) {
        return script->keyFrameToWorldTransform(j, horizontalFlip, previewAimDegrees, previewWielderRotation);
    };
    const float xSign = horizontalFlip ? -1.f : 1.f;

    // The wielder and its overlay stand with the script's anchor on (0, 0).
    const auto placeWielder = [&](Sprite& sprite) {
        const float w = static_cast<float>(sprite.getFrameWidth());
        const float h = static_cast<float>(sprite.getFrameHeight());
        // This is the anchor's distance from the frame's centre. A frame 32 wide with anchor.x
        // 0.25 gives 8 - 16 = -8, so the sprite goes to x = 8 and the anchor falls on 0. Flipped,
        // the anchor lies on the other side of the centre, and xSign turns the position into -8.
        const sf::Vector2f offset(w * script->weilderAnchor.x - w / 2.f, h * script->weilderAnchor.y - h / 2.f);
        sprite.setFlipped(horizontalFlip);
        sprite.setRotation(previewWielderRotation);
        sprite.setPosition(-offset.x * xSign, -offset.y);
        sprite.draw(target);
    };
    if (scriptOpen && wielderSprite)
        placeWielder(*wielderSprite);

    // The drawing order decides what covers what: wielder, projectile, weapon, overlay, aiming
    // arm, then the hit shapes and the markers. Moving one of these blocks changes what stays
    // visible.
    if (scriptOpen) {
        const Keyframe& frame = script->keyframes[k];
        if (previewProjectile) {
            // projectileMid is given in aim space, so it goes through the aim transform and not
            // through the weapon's. The projectile's x and y are its corner, hence half of its
            // size is taken off the resulting centre.
            const sf::Vector2f mid
                = script->aimToWorldTransform(k, horizontalFlip, previewAimDegrees, previewWielderRotation)
                      .transformPoint(frame.projectileMid);
            previewProjectile->x = mid.x - previewProjectile->width / 2.f;
            previewProjectile->y = mid.y - previewProjectile->height / 2.f;
            previewProjectile->mirrored = horizontalFlip;
            previewProjectile->rotation = getAimAngle(k);
            previewProjectile->brightness = 1.f;
            previewProjectile->draw(target);
        }
        if (weaponSprite) {
            weaponSprite->setFlipped(horizontalFlip);
            weaponSprite->setPosition(getWeaponPosition(k));
            weaponSprite->setRotation(getWeaponAngle(k));
            // The sign of the x scale comes from the flip alone: a stored -2 is drawn as 2, or as
            // -2 while flipped. The y scale keeps its stored sign.
            weaponSprite->setScale(std::abs(frame.weaponGfxScale.x) * xSign, frame.weaponGfxScale.y);
            weaponSprite->draw(target);
        }
        if (wielderOverlaySprite)
            placeWielder(*wielderOverlaySprite);
        if (script->useAimOrigin && aimArmSprite) {
            aimArmSprite->setFlipped(horizontalFlip);
            aimArmSprite->setPosition(getAimPosition(k));
            aimArmSprite->setRotation(getAimAngle(k));
            aimArmSprite->draw(target);
        }
        // With a weapon open its shapes stand in for the keyframe's, which are then not drawn. The
        // swept area appears in a keyframe's first step only, and keyframe 0 has no predecessor to
        // sweep from.
        if (!weapon) {
            const bool sweep = k >= 1 && frameCounter == 0;
            for (std::size_t i = 0; i < frame.shapes.size(); ++i) {
                const AttackShape* previous = nullptr;
                // Shapes of neighbouring keyframes are matched by their index. A shape the
                // previous keyframe does not have is drawn without a sweep.
                if (sweep && i < script->keyframes[k - 1].shapes.size())
                    previous = &script->keyframes[k - 1].shapes[i];
                drawShape(t, frame.shapes[i], previous, previous ? transformOf(k - 1) : t, static_cast<int>(i));
            }
        }
    } else if (weaponSprite) {
        // The same sprite object serves with and without a script, so position, angle and scale
        // are all set again. Otherwise the pose of the last keyframe drawn would remain.
        weaponSprite->setFlipped(horizontalFlip);
        weaponSprite->setPosition(0.f, 0.f);
        weaponSprite->setRotation(0.f);
        weaponSprite->setScale(xSign, 1.f);
        weaponSprite->draw(target);
    }

    if (weapon) {
        // A weapon's shapes do not vary by keyframe, so the movement comes from the pose alone:
        // each shape is its own predecessor, placed by the previous keyframe's transform.
        const bool sweep = scriptOpen && k >= 1 && frameCounter == 0;
        const sf::Transform before = sweep ? transformOf(k - 1) : t;
        for (std::size_t i = 0; i < weapon->shapes.size(); ++i)
            drawShape(t, weapon->shapes[i], sweep ? &weapon->shapes[i] : nullptr, before, static_cast<int>(i));
    }

    if (scriptOpen) {
        // The cue icon: a fresh sprite each draw, showing its first frame.
        Sprite icon("gui/effect-cue.png", 11, 11, -1, 5, 0.f, 0.f, true, false);
        icon.setOrigin(5.5f, 5.5f);
        icon.setScale(0.5f, 0.5f);
        // The cues of every keyframe are shown, each under its own keyframe's pose. Those of the
        // current one are opaque and the others faint with alpha 90.
        for (std::size_t j = 0; j < script->keyframes.size(); ++j) {
            const sf::Transform cueTransform = transformOf(j);
            const std::vector<EffectCue>& cues = script->keyframes[j].effectCues;
            for (std::size_t c = 0; c < cues.size(); ++c) {
                // The selection holds bare indices whose meaning depends on the edit mode, and for
                // cues they refer to the current keyframe. Without the tests of mode and keyframe,
                // a selected shape 1 would also light up cue 1 everywhere.
                const bool selected = editMode == AttackEditMode::EFFECT_CUE && j == k
                    && std::find(selection.begin(), selection.end(), static_cast<int>(c)) != selection.end();
                const sf::Color colour = withAlpha(selected ? sf::Color::Yellow : sf::Color::Blue, j == k ? 255 : 90);
                const sf::Vector2f at = cueTransform.transformPoint(cues[c].position);
                if (selected && cues[c].type == EffectCueType::SCREEN_SHAKE) {
                    sf::CircleShape area(cues[c].radius, 30);
                    area.setOrigin(cues[c].radius, cues[c].radius);
                    area.setPosition(at);
                    area.setFillColor(withAlpha(colour, 75));
                    target.draw(area);
                } else if (selected && cues[c].type == EffectCueType::PARTICLES) {
                    // aabb holds half extents: (5, 5) gives a 10 by 10 rectangle centred on the
                    // cue. The area takes its position from the pose but is neither turned nor
                    // mirrored with it.
                    sf::RectangleShape area(cues[c].aabb * 2.f);
                    area.setOrigin(cues[c].aabb);
                    area.setPosition(at);
                    area.setFillColor(withAlpha(colour, 75));
                    target.draw(area);
                }
                icon.setPosition(at);
                icon.setColor(colour.r, colour.g, colour.b);
                icon.setAlpha(colour.a);
                icon.draw(target);
            }
        }

        // The angle leaves the mirroring out, so the negative x scale puts it back and the x axis
        // points the way the flipped weapon does.
        drawAxes(getWeaponAngle(k), getWeaponPosition(k), { 5.f * xSign, 5.f });
        if (script->useAimOrigin) {
            const sf::Vector2f shoulder = getAimPosition(k);
            drawRing(target, shoulder, 0.5f, sf::Color::Red);
            // SFML applies the last added step to a point first: scale, then rotate, then
            // translate. With the translation added last, the shoulder's position would itself be
            // scaled and turned.
            sf::Transform aim;
            aim.translate(shoulder);
            aim.rotate(getAimAngle(k));
            aim.scale(5.f * xSign, 5.f);
            target.draw(directionLine, sf::RenderStates(aim));
        }
    }

    drawAxes(0.f, { 0.f, 0.f }, { 10.f, 10.f });

    if (transformOp && transformOp->action != TransformAction::GRAB) {
        // The rope from the pivot to the cursor.
        const sf::Vector2f p = transformOp->pivot;
        const sf::Vector2f m = mouseWorld;
        // n is perpendicular to the rope and becomes one unit long, and half of it to either side
        // makes the rope one unit wide. With the pivot at (0, 0) and the cursor at (4, 0), n is
        // (0, 1) and the corners lie at y = 0.5 and -0.5.
        sf::Vector2f n(-(m - p).y, (m - p).x);
        const float length = vectorLength(m - p);
        normalize(n);
        const float tw = ropeTexture != nullptr ? static_cast<float>(ropeTexture->getSize().x) : 0.f;
        sf::VertexArray rope(sf::TriangleStrip, 4);
        rope[0] = sf::Vertex(m + n / 2.f, sf::Vector2f(0.f, 0.f));
        rope[1] = sf::Vertex(m - n / 2.f, sf::Vector2f(0.f, tw));
        // Texture coordinates are in texels, so the length in preview units puts one texel on each
        // unit and the pattern is not stretched as the rope grows. A null texture draws the rope
        // plain.
        rope[2] = sf::Vertex(p + n / 2.f, sf::Vector2f(length, 0.f));
        rope[3] = sf::Vertex(p - n / 2.f, sf::Vector2f(length, tw));
        target.draw(rope, sf::RenderStates(ropeTexture));
    }
}

void AttackScriptEditor::drawAxes(float angle, sf::Vector2f position, sf::Vector2f scale)
{
    sf::Transform transform;
    transform.translate(position);
    transform.rotate(angle);
    transform.scale(scale);
    renderTarget->draw(axisLines, sf::RenderStates(transform));
}

void AttackScriptEditor::drawShape(const sf::Transform& transform, const AttackShape& shape,
    const AttackShape* previous, const sf::Transform& previousTransform, int index)
{
    sf::RenderTarget& target = *renderTarget;
    // Selected indices name shapes in KEYFRAME mode alone. In the other modes they are corners or
    // cues and must not colour a shape yellow.
    const bool selected = editMode == AttackEditMode::KEYFRAME
        && std::find(selection.begin(), selection.end(), index) != selection.end();
    const Keyframe* frame
        = script && !script->keyframes.empty() ? &script->keyframes[static_cast<std::size_t>(keyframeIndex)] : nullptr;
    // Weapon shapes are drawn while a weapon is open, the keyframe's own otherwise.
    const bool weaponShape = weapon != nullptr;
    // For a weapon's shape the keyframe's enabled flag decides and the shape's own is not looked
    // at, and without a keyframe it counts as active. A keyframe's shape needs both flags.
    const bool active
        = weaponShape ? (frame == nullptr || frame->enabled) : (frame != nullptr && frame->enabled && shape.enabled);
    const sf::Color colour = selected ? sf::Color::Yellow : active ? sf::Color::Blue : sf::Color::Red;
    std::vector<sf::Vector2f> points;
    for (const sf::Vector2f& v : shape.vertices)
        points.push_back(transform.transformPoint(v));

    // The shape being edited gets its own look, a green fill with a ring on each corner, and
    // returns before the sweep. The selection holds corner numbers in this mode, so it can be
    // compared with v.
    if (editMode == AttackEditMode::SHAPE_VERTICES && index == selectedShape) {
        drawPolygon(target, points, sf::Color(0, 255, 0, 100), TRANSPARENT, 0.f);
        for (std::size_t v = 0; v < points.size(); ++v) {
            const bool picked = std::find(selection.begin(), selection.end(), static_cast<int>(v)) != selection.end();
            drawRing(target, points[v], 0.5f, picked ? sf::Color::Yellow : sf::Color::Green);
        }
        return;
    }
    if (previous != nullptr) {
        // The area the shape sweeps since the previous keyframe, then the shape's outline over it.
        std::vector<sf::Vector2f> swept = points;
        for (const sf::Vector2f& v : previous->vertices)
            swept.push_back(previousTransform.transformPoint(v));
        std::vector<sf::Vector2f> hull;
        // The two poses together are an unordered set of points, and the hull turns them into the
        // ordered convex outline drawPolygon needs. A square moving from x 0..2 to x 5..7 fills
        // the whole of 0..7.
        jarvisMarch(swept, hull);
        drawPolygon(target, hull, withAlpha(colour, 128), TRANSPARENT, 0.f);
        drawPolygon(target, points, TRANSPARENT, colour, 0.1f);
        return;
    }
    drawPolygon(target, points, withAlpha(colour, 128), colour, 0.1f);
}
