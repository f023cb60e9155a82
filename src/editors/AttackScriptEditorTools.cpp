// The attack-script editor's selection and transform tools: picking with the left button, grab, rotate and
// scale, adding and deleting shapes, corners and cues, copying edits to every keyframe, keeping shapes convex.
#include "editors/AttackScriptEditor.h"

#include "base/Geometry.h"
#include "ui/ImGuiSfml.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float CUE_PICK_RADIUS = 2.5f;
// A scale needs a start away from its pivot: nearer than this, the factor stays 1.
constexpr float MIN_SCALE_START = 1e-4f;

// The angle is in radians. A zero vector has no direction and counts as angle 0.
float angleOf(sf::Vector2f d)
{
    return d.x == 0.f && d.y == 0.f ? 0.f : std::atan2(d.y, d.x);
}

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The index stays signed so that a negative one is refused before it is cast to std::size_t, where
// it would become a huge number.
template <class T> bool validIndex(const std::vector<T>& list, int index)
{
    return index >= 0 && index < static_cast<int>(list.size());
}

} // namespace

sf::Transform AttackScriptEditor::keyframeTransform() const
{
    // Without a keyframe to pose it, a lone weapon is edited directly in preview coordinates.
    // Callers may invert the result in either case.
    if (!script || script->keyframes.empty())
        return sf::Transform::Identity;
    return script->keyFrameToWorldTransform(
        static_cast<std::size_t>(keyframeIndex), horizontalFlip, previewAimDegrees, previewWielderRotation);
}

// An open weapon takes precedence over an open script. The pointer leads into the working copies,
// so it must not be kept across a change that moves the weapon or the keyframe list.
std::vector<AttackScriptDatabase::AttackShape>* AttackScriptEditor::editedShapes()
{
    if (weapon)
        return &weapon->shapes;
    if (Keyframe* frame = currentKeyframe())
        return &frame->shapes;
    return nullptr;
}

// ---- Picking ----

void AttackScriptEditor::pickAt(sf::Vector2f m, bool shift)
{
    const sf::Transform t = keyframeTransform();
    std::vector<int> hits;
    Keyframe* frame = currentKeyframe();
    if (frame != nullptr && editMode == AttackEditMode::EFFECT_CUE) {
        for (std::size_t i = 0; i < frame->effectCues.size(); ++i) {
            // The cue is brought into the preview instead of the cursor into keyframe space, so
            // the reach is the same under any pose.
            const sf::Vector2f d = t.transformPoint(frame->effectCues[i].position) - m;
            if (std::hypot(d.x, d.y) <= CUE_PICK_RADIUS)
                hits.push_back(static_cast<int>(i));
        }
    } else if (weapon || frame != nullptr) {
        // The condition above guarantees a frame when no weapon is open, so the second branch may
        // dereference it.
        const std::vector<AttackShape>& shapes = weapon ? weapon->shapes : frame->shapes;
        if (editMode == AttackEditMode::KEYFRAME) {
            // A keyframe's shapes are picked under its own pose alone: no wielder rotation, no aim.
            sf::Transform pose = t;
            if (!weapon) {
                // A mirrored pose negates the x of the origin and the angle besides scaling x by
                // -1. An origin of (3, 1) at 30 degrees becomes (-3, 1) at -30.
                const float sign = horizontalFlip ? -1.f : 1.f;
                pose = sf::Transform::Identity;
                pose.translate(frame->origin.x * sign, frame->origin.y);
                pose.rotate(frame->originDegrees * sign);
                pose.scale(sign, 1.f);
            }
            for (std::size_t i = 0; i < shapes.size(); ++i)
                if (shapes[i].containsPoint(pose, m))
                    hits.push_back(static_cast<int>(i));
        } else if (editMode == AttackEditMode::SHAPE_VERTICES && validIndex(shapes, selectedShape)) {
            hits = shapes[static_cast<std::size_t>(selectedShape)].findVerticesNear(t, m);
        }
    }

    const int n = static_cast<int>(hits.size());
    // Each click with Shift adds a single item, the unselected hit with the highest index, which
    // is the one drawn last. With hits 0, 2, 3 and 3 already selected, 2 is added. A click on
    // empty ground leaves the selection as it was.
    if (shift) {
        for (int i = n - 1; i >= 0; --i)
            if (!contains(selection, hits[static_cast<std::size_t>(i)])) {
                selection.push_back(hits[static_cast<std::size_t>(i)]);
                break;
            }
    } else if (n == 0) {
        selection.clear();
    } else if (selection.size() == 1) {
        // Repeated clicks on stacked items cycle through them.
        const auto found = std::find(hits.begin(), hits.end(), selection[0]);
        // With hits {1, 4} a selected 1 gives 4, and a selected 4 gives (1 + 1) % 2 = 0, so 1
        // again. If the selected item is not among the hits, j equals n and the pick is hits[1 %
        // n]. n is at least 1 here, so the modulo is defined.
        const int j = static_cast<int>(found - hits.begin());
        selection = { hits[static_cast<std::size_t>((j + 1) % n)] };
    } else {
        // An empty or a multiple selection starts again from the lowest index under the cursor.
        selection = { hits[0] };
    }
}

// ---- Transform targets ----

float* AttackScriptEditor::resolve(const TransformTarget& target)
{
    using Field = TransformTarget::Field;
    // The preview aim belongs to the editor and not to a keyframe, so it resolves before any list
    // is looked at.
    if (target.field == Field::PREVIEW_AIM_DEGREES)
        return &previewAimDegrees;
    std::vector<AttackShape>* shapes = nullptr;
    Keyframe* frame = nullptr;
    if (script && validIndex(script->keyframes, target.keyframe))
        frame = &script->keyframes[static_cast<std::size_t>(target.keyframe)];
    // A weapon target whose weapon has closed resolves to null. It does not fall back to the
    // keyframe's shape of the same index, which would change unrelated corners.
    if (target.weaponShape)
        shapes = weapon ? &weapon->shapes : nullptr;
    else if (frame != nullptr)
        shapes = &frame->shapes;
    // Corners and cues are handled first because they need an index checked, and a weapon's corner
    // needs no keyframe at all. The fields in the second switch belong to the keyframe itself. The
    // returned pointer is for immediate use, since a growing list moves its records.
    switch (target.field) {
    case Field::VERTEX_X:
    case Field::VERTEX_Y: {
        if (shapes == nullptr || !validIndex(*shapes, target.shape))
            return nullptr;
        std::vector<sf::Vector2f>& vertices = (*shapes)[static_cast<std::size_t>(target.shape)].vertices;
        if (!validIndex(vertices, target.index))
            return nullptr;
        sf::Vector2f& v = vertices[static_cast<std::size_t>(target.index)];
        return target.field == Field::VERTEX_X ? &v.x : &v.y;
    }
    case Field::CUE_X:
    case Field::CUE_Y: {
        if (frame == nullptr || !validIndex(frame->effectCues, target.index))
            return nullptr;
        sf::Vector2f& p = frame->effectCues[static_cast<std::size_t>(target.index)].position;
        return target.field == Field::CUE_X ? &p.x : &p.y;
    }
    default:
        break;
    }
    if (frame == nullptr)
        return nullptr;
    switch (target.field) {
    case Field::ORIGIN_X:
        return &frame->origin.x;
    case Field::ORIGIN_Y:
        return &frame->origin.y;
    case Field::ORIGIN_DEGREES:
        return &frame->originDegrees;
    case Field::AIM_ORIGIN_X:
        return &frame->aimOrigin.x;
    case Field::AIM_ORIGIN_Y:
        return &frame->aimOrigin.y;
    default:
        return nullptr;
    }
}

// x must name one of the X fields, from which the matching Y field is derived; any field not
// listed falls through to CUE_Y. transformOp must already exist, since the targets go into it.
void AttackScriptEditor::addPointTarget(TransformTarget x)
{
    using Field = TransformTarget::Field;
    TransformTarget y = x;
    y.field = x.field == Field::ORIGIN_X ? Field::ORIGIN_Y
        : x.field == Field::AIM_ORIGIN_X ? Field::AIM_ORIGIN_Y
        : x.field == Field::VERTEX_X     ? Field::VERTEX_Y
                                         : Field::CUE_Y;
    // Both coordinates sit in the same point, so either both resolve or neither does. That keeps
    // targets in x, y pairs and startValues parallel to them, which updateTransform relies on when
    // it steps by two.
    for (const TransformTarget& target : { x, y }) {
        const float* value = resolve(target);
        if (value == nullptr)
            return;
        transformOp->targets.push_back(target);
        transformOp->startValues.push_back(*value);
    }
}

// weaponShape must agree with the list editedShapes returns, so callers pass whether a weapon is
// open. Otherwise the corners would be counted in one list and resolved in the other.
void AttackScriptEditor::addShapeTargets(bool weaponShape, int shapeIndex)
{
    const std::vector<AttackShape>* shapes = editedShapes();
    if (shapes == nullptr || !validIndex(*shapes, shapeIndex))
        return;
    const std::size_t count = (*shapes)[static_cast<std::size_t>(shapeIndex)].vertices.size();
    for (std::size_t v = 0; v < count; ++v)
        addPointTarget(
            { TransformTarget::Field::VERTEX_X, weaponShape, keyframeIndex, shapeIndex, static_cast<int>(v) });
}

// ---- Beginning a transform ----

void AttackScriptEditor::beginGrab()
{
    using Field = TransformTarget::Field;
    // An active GUI item blocks the tool, and so does a running transform: a new one would replace
    // the recorded start values, and a cancel could no longer restore them.
    if ((!script && !weapon) || ImGuiSfml::itemActive() || transformOp)
        return;
    const bool weaponShapes = weapon != nullptr;
    if (editMode == AttackEditMode::EFFECT_CUE && selection.empty())
        return;
    transformOp = std::make_unique<TransformOperation>();
    transformOp->action = TransformAction::GRAB;
    transformOp->pivot = mouseWorld;
    switch (editMode) {
    case AttackEditMode::KEYFRAME:
        // With no shape selected the grab moves the keyframe's origin, and everything posed by it
        // follows. With only a weapon open there is no origin to move and the operation has no
        // targets.
        if (selection.empty()) {
            if (script)
                addPointTarget({ Field::ORIGIN_X, false, keyframeIndex, 0, 0 });
        } else {
            for (int shape : selection)
                addShapeTargets(weaponShapes, shape);
        }
        break;
    case AttackEditMode::SHAPE_VERTICES: {
        // The sorting works on a copy, so the order of the selection itself is left alone.
        std::vector<int> vertices = selection;
        std::sort(vertices.begin(), vertices.end());
        for (int v : vertices)
            addPointTarget({ Field::VERTEX_X, weaponShapes, keyframeIndex, selectedShape, v });
        break;
    }
    case AttackEditMode::AIM:
        if (script)
            addPointTarget({ Field::AIM_ORIGIN_X, false, keyframeIndex, 0, 0 });
        break;
    case AttackEditMode::EFFECT_CUE:
        // A selected index beyond the cue list is skipped.
        for (int cue : selection)
            addPointTarget({ Field::CUE_X, false, keyframeIndex, 0, cue });
        break;
    }
}

void AttackScriptEditor::beginRotate()
{
    beginTurnOrScale(TransformAction::ROTATE);
}

void AttackScriptEditor::beginScale()
{
    beginTurnOrScale(TransformAction::SCALE);
}

void AttackScriptEditor::beginTurnOrScale(TransformAction action)
{
    using Field = TransformTarget::Field;
    if ((!script && !weapon) || ImGuiSfml::itemActive() || transformOp)
        return;
    Keyframe* frame = currentKeyframe();
    const bool rotate = action == TransformAction::ROTATE;
    // A scale acts on shapes, so without a weapon it needs a keyframe that has at least one.
    if (!rotate && !weapon && (frame == nullptr || frame->shapes.empty()))
        return;
    // Turning the keyframe itself needs one.
    if (rotate && editMode == AttackEditMode::KEYFRAME && selection.empty() && frame == nullptr)
        return;
    const bool weaponShapes = weapon != nullptr;
    const sf::Transform t = keyframeTransform();
    // The pivot of whole lists and single corners: the weapon's origin, else the keyframe's origin as stored.
    const sf::Vector2f origin = weapon || frame == nullptr ? sf::Vector2f() : frame->origin;
    transformOp = std::make_unique<TransformOperation>();
    transformOp->action = action;
    transformOp->start = mouseWorld;
    transformOp->pivot = origin;
    std::vector<AttackShape>* shapes = editedShapes();
    switch (editMode) {
    case AttackEditMode::KEYFRAME:
        // The pivot is set again in this branch because with a weapon open the default is (0, 0),
        // while the keyframe turns about its own origin.
        if (selection.empty() && rotate) {
            // Nothing selected: the keyframe turns about its origin.
            transformOp->pivot = frame->origin;
            // The angle is a single value, so it is pushed directly and not through
            // addPointTarget, which would add a second coordinate.
            transformOp->targets.push_back({ Field::ORIGIN_DEGREES, false, keyframeIndex, 0, 0 });
            transformOp->startValues.push_back(frame->originDegrees);
        } else if (selection.empty()) {
            // A scale with nothing selected takes in the whole list, about the default pivot.
            for (std::size_t i = 0; shapes != nullptr && i < shapes->size(); ++i)
                addShapeTargets(weaponShapes, static_cast<int>(i));
        } else {
            sf::Vector2f mean;
            int count = 0;
            for (int shape : selection) {
                if (shapes == nullptr || !validIndex(*shapes, shape))
                    continue;
                // Each shape weighs the same whatever its size: centroids (0, 0) and (4, 2) give
                // (2, 1). Centroids are in the shapes' own space while the pivot is kept in
                // preview space, hence the transform below.
                mean += (*shapes)[static_cast<std::size_t>(shape)].centroid();
                ++count;
                addShapeTargets(weaponShapes, shape);
            }
            if (count > 0)
                mean /= static_cast<float>(count);
            transformOp->pivot = t.transformPoint(mean);
        }
        break;
    case AttackEditMode::SHAPE_VERTICES: {
        if (shapes == nullptr || !validIndex(*shapes, selectedShape))
            break;
        if (selection.empty()) {
            addShapeTargets(weaponShapes, selectedShape);
            break;
        }
        const AttackShape& shape = (*shapes)[static_cast<std::size_t>(selectedShape)];
        std::vector<int> vertices = selection;
        // centroid() depends on the order of the corners round the outline. Corners clicked as 3,
        // 1, 2 are therefore collected as 1, 2, 3, the order they have in the shape.
        std::sort(vertices.begin(), vertices.end());
        AttackShape picked;
        for (int v : vertices) {
            if (!validIndex(shape.vertices, v))
                continue;
            picked.vertices.push_back(shape.vertices[static_cast<std::size_t>(v)]);
            addPointTarget({ Field::VERTEX_X, weaponShapes, keyframeIndex, selectedShape, v });
        }
        // Several corners turn and scale about their centre (corners in a line, without area, about their mean,
        // where the area-weighted centre would not be a number).
        if (vertices.size() > 1)
            transformOp->pivot = t.transformPoint(picked.centroid());
        break;
    }
    case AttackEditMode::AIM:
        // A rotation turns the preview's aim about the shoulder; a scale has nothing to change.
        if (frame != nullptr) {
            // The pivot is set even for a scale, which then runs without targets until it is
            // confirmed or cancelled.
            transformOp->pivot = frame->aimOrigin;
            if (rotate) {
                transformOp->targets.push_back({ Field::PREVIEW_AIM_DEGREES, false, keyframeIndex, 0, 0 });
                transformOp->startValues.push_back(previewAimDegrees);
            }
        }
        break;
    case AttackEditMode::EFFECT_CUE:
        // Cues are only moved.
        break;
    }
}

// ---- The running transform ----

void AttackScriptEditor::updateTransform()
{
    if (!transformOp)
        return;
    // Every update starts from the values recorded at the beginning and not from the last result.
    // Rounding errors do not add up, and moving the cursor back to its start undoes the change.
    TransformOperation& op = *transformOp;
    const sf::Transform t = keyframeTransform();
    const sf::Transform inverse = t.getInverse();
    const sf::Vector2f p = op.pivot;
    // A grab keeps its starting cursor in pivot, so d0 is zero for it and m - p is the distance
    // moved.
    const sf::Vector2f s = op.action == TransformAction::GRAB ? op.pivot : op.start;
    const sf::Vector2f m = mouseWorld;
    const sf::Vector2f d0 = s - p;
    const float r0 = std::hypot(d0.x, d0.y);
    float a0 = angleOf(d0);
    sf::Vector2f d = m - p;
    const float r = std::hypot(d.x, d.y);
    const sf::Vector2f localPivot = inverse.transformPoint(p);
    // Selected corners and cues are stored in the keyframe's space, so the movement is measured
    // there. On a keyframe turned by 90 degrees, a drag of (1, 0) in the preview is (0, -1) for
    // the corner. It also makes a turn follow the cursor while the preview is flipped.
    if (!selection.empty()) {
        a0 = angleOf(inverse.transformPoint(s) - localPivot);
        d = inverse.transformPoint(m) - localPivot;
    }
    const float delta = angleOf(d) - a0;
    // What remains as false is a rotation with nothing selected outside the corner mode: the
    // keyframe's angle or the preview aim, whose targets are single angles and not pairs.
    const bool points
        = op.action != TransformAction::ROTATE || editMode == AttackEditMode::SHAPE_VERTICES || !selection.empty();

    if (!points) {
        // Angles in degrees, kept within -180 to 180 however far the cursor circles.
        for (std::size_t i = 0; i < op.targets.size(); ++i)
            if (float* value = resolve(op.targets[i])) {
                // The start is converted to radians to be added to delta, and sine and cosine fold
                // the sum. A start of 170 degrees turned by 30 gives 200, which is stored as -160.
                const float radians = op.startValues[i] * 0.0174533f + delta;
                *value = std::atan2(std::sin(radians), std::cos(radians)) * 57.29578f;
            }
        return;
    }
    // A scale begun on its pivot has no distance to compare with: it keeps the factor 1 rather than
    // dividing by zero (a NaN corner would be saved into the attack file).
    const float factor = r0 > MIN_SCALE_START ? r / r0 : 1.f;
    // Only a rotation uses these two. The stored numbers are turned in the keyframe's space, which
    // matches delta being measured there when something is selected.
    const float c = std::cos(delta);
    const float sn = std::sin(delta);
    // One step per point: even entries are x, odd ones y. A point whose list has shrunk in the
    // meantime is skipped and the rest still move.
    for (std::size_t i = 0; i + 1 < op.targets.size(); i += 2) {
        float* x = resolve(op.targets[i]);
        float* y = resolve(op.targets[i + 1]);
        if (x == nullptr || y == nullptr)
            continue;
        const sf::Vector2f startValue(op.startValues[i], op.startValues[i + 1]);
        sf::Vector2f result = startValue;
        switch (op.action) {
        case TransformAction::GRAB:
            result = startValue + d;
            break;
        case TransformAction::ROTATE: {
            const sf::Vector2f q = localPivot;
            result.x = (startValue.x - q.x) * c - (startValue.y - q.y) * sn + q.x;
            result.y = (startValue.y - q.y) * c + (startValue.x - q.x) * sn + q.y;
            break;
        }
        case TransformAction::SCALE: {
            // The scaling happens in preview space, where pivot and cursor distances were taken,
            // and the result is brought back. A start 10 units from the pivot and a cursor at 15
            // give factor 1.5, so a corner 4 units away ends up 6 away.
            const sf::Vector2f w = t.transformPoint(startValue);
            result = inverse.transformPoint(p + (w - p) * factor);
            break;
        }
        }
        *x = result.x;
        *y = result.y;
    }
}

void AttackScriptEditor::confirmTransform()
{
    if (!transformOp)
        return;
    // The working copies already hold the new values from updateTransform, so confirming just
    // drops what a cancel would need.
    transformOp.reset();
    // Copying comes before makeShapeConvex because it addresses corners by number, and the hull
    // may drop or renumber them. With a weapon open the selection refers to the weapon's shapes,
    // so nothing is copied to the keyframes.
    if (syncKeyframeEdits && script && !weapon)
        syncConfirmedEdit();
    if (editMode == AttackEditMode::SHAPE_VERTICES)
        makeShapeConvex();
}

void AttackScriptEditor::cancelTransform()
{
    if (!transformOp)
        return;
    // Each target is looked up afresh, so a record that has since been removed is passed over and
    // the others get their start values back.
    for (std::size_t i = 0; i < transformOp->targets.size(); ++i)
        if (float* value = resolve(transformOp->targets[i]))
            *value = transformOp->startValues[i];
    transformOp.reset();
}

void AttackScriptEditor::syncConfirmedEdit()
{
    const Keyframe* current = currentKeyframe();
    if (current == nullptr)
        return;
    // The loops below follow the selection, so a keyframe moved or turned as a whole, with nothing
    // selected, keeps that change to itself.
    const Keyframe source = *current;
    for (std::size_t k = 0; k < script->keyframes.size(); ++k) {
        if (static_cast<int>(k) == keyframeIndex)
            continue;
        Keyframe& other = script->keyframes[k];
        switch (editMode) {
        case AttackEditMode::KEYFRAME:
            // The corners only; each keyframe keeps its shape's damage and flags.
            for (int shape : selection)
                if (validIndex(source.shapes, shape) && validIndex(other.shapes, shape))
                    other.shapes[static_cast<std::size_t>(shape)].vertices
                        = source.shapes[static_cast<std::size_t>(shape)].vertices;
            break;
        case AttackEditMode::SHAPE_VERTICES:
            // This break leaves the switch alone; the loop goes on with the next keyframe.
            if (!validIndex(source.shapes, selectedShape) || !validIndex(other.shapes, selectedShape))
                break;
            // Corners are matched by number, and keyframes may hold different numbers of them, so
            // both lists are checked.
            for (int v : selection) {
                const std::vector<sf::Vector2f>& from = source.shapes[static_cast<std::size_t>(selectedShape)].vertices;
                std::vector<sf::Vector2f>& to = other.shapes[static_cast<std::size_t>(selectedShape)].vertices;
                if (validIndex(from, v) && validIndex(to, v))
                    to[static_cast<std::size_t>(v)] = from[static_cast<std::size_t>(v)];
            }
            break;
        case AttackEditMode::AIM:
            other.aimOrigin = source.aimOrigin;
            break;
        // Cue positions are not copied: the cue lists of the keyframes are independent, and equal
        // indices need not mean the same cue.
        case AttackEditMode::EFFECT_CUE:
            break;
        }
    }
}

// ---- Convex shapes ----

void AttackScriptEditor::makeShapeConvex()
{
    // The hull is built in a list of its own and returned, so a list can be replaced by its own
    // hull without being written while it is read.
    const auto hullOf = [](const std::vector<sf::Vector2f>& points) {
        std::vector<sf::Vector2f> hull;
        jarvisMarch(points, hull);
        return hull;
    };
    std::vector<AttackShape>* shapes = editedShapes();
    if (shapes == nullptr || !validIndex(*shapes, selectedShape))
        return;
    // The selected corners keep their place in the selection under their new numbers; one inside the hull goes.
    const std::vector<sf::Vector2f>& before = (*shapes)[static_cast<std::size_t>(selectedShape)].vertices;
    // before refers to the live corners, so the selection must be renumbered before the hull is
    // stored. Afterwards the old numbers could no longer be turned into positions.
    const std::vector<sf::Vector2f> hull = hullOf(before);
    std::vector<int> renumbered;
    for (int v : selection) {
        if (!validIndex(before, v))
            continue;
        const sf::Vector2f corner = before[static_cast<std::size_t>(v)];
        // Exact comparison is enough because a hull is made of the input points themselves, not of
        // recomputed ones.
        const auto found = std::find_if(
            hull.begin(), hull.end(), [&](const sf::Vector2f& h) { return h.x == corner.x && h.y == corner.y; });
        if (found != hull.end())
            renumbered.push_back(static_cast<int>(found - hull.begin()));
    }
    selection = renumbered;
    if (weapon) {
        (*shapes)[static_cast<std::size_t>(selectedShape)].vertices = hull;
        return;
    }
    // Each keyframe gets the hull of its own corners, whether or not edits are synced, so the same
    // shape can end up with different corner counts from one keyframe to the next.
    for (Keyframe& frame : script->keyframes)
        if (validIndex(frame.shapes, selectedShape)) {
            std::vector<sf::Vector2f>& vertices = frame.shapes[static_cast<std::size_t>(selectedShape)].vertices;
            vertices = hullOf(vertices);
        }
}

// ---- Adding and deleting ----

void AttackScriptEditor::addShape(bool rectangle)
{
    if (!script && !weapon)
        return;
    std::vector<sf::Vector2f> model;
    if (rectangle) {
        model = { { -2.5f, -2.5f }, { 2.5f, -2.5f }, { 2.5f, 2.5f }, { -2.5f, 2.5f } };
    } else {
        // The triangle has its corners 2.5 from the centre at -90, 45 and 135 degrees: about (0,
        // -2.5), (1.77, 1.77) and (-1.77, 1.77).
        for (float theta : { -PI / 2.f, PI / 4.f, 3.f * PI / 4.f })
            model.emplace_back(2.5f * std::cos(theta), 2.5f * std::sin(theta));
    }
    // Placed at the popup point in the keyframe's own frame: its origin and rotation, nothing of the preview's
    // flip, wielder rotation or aim.
    const Keyframe* frame = currentKeyframe();
    sf::Transform inverseRotation;
    sf::Vector2f c = popupPoint;
    if (frame != nullptr) {
        // Undoing the keyframe's rotation on the model as well as on its centre makes the new
        // shape stand upright in the keyframe's pose. With the origin at (4, 0), 90 degrees and
        // the popup at (10, 0), the centre is (6, 0) turned back to (0, -6).
        inverseRotation.rotate(-frame->originDegrees);
        c = popupPoint - frame->origin;
    }
    AttackShape shape;
    for (const sf::Vector2f& v : model)
        shape.vertices.push_back(inverseRotation.transformPoint(v) + inverseRotation.transformPoint(c));
    shape.enabled = true;
    shape.damageMin = 1;
    shape.damageMax = 2;
    shape.knockback = 1.0f;
    shape.stunDuration = 0;
    shape.defaultHitSound = HitSound::BLUNT;
    if (weapon) {
        weapon->shapes.push_back(shape);
        return;
    }
    // The shape goes into every keyframe whatever syncKeyframeEdits says, because the keyframes'
    // lists are matched by index for sweeps, syncing and deleting.
    for (Keyframe& each : script->keyframes)
        each.shapes.push_back(shape);
}

void AttackScriptEditor::addVertex(sf::Vector2f point)
{
    std::vector<AttackShape>* shapes = editedShapes();
    if (shapes == nullptr || !validIndex(*shapes, selectedShape))
        return;
    // The corner is appended at the end, which is rarely its place in the outline. makeShapeConvex
    // below puts it in order, and a point inside the outline disappears again there.
    const sf::Vector2f local = keyframeTransform().getInverse().transformPoint(point);
    (*shapes)[static_cast<std::size_t>(selectedShape)].vertices.push_back(local);
    // The other keyframes receive the same local coordinates, not the same place in the preview,
    // since each has its own pose. The current one already has the corner and is left out.
    if (!weapon && syncKeyframeEdits) {
        for (std::size_t k = 0; k < script->keyframes.size(); ++k)
            if (static_cast<int>(k) != keyframeIndex && validIndex(script->keyframes[k].shapes, selectedShape))
                script->keyframes[k].shapes[static_cast<std::size_t>(selectedShape)].vertices.push_back(local);
    }
    makeShapeConvex();
}

void AttackScriptEditor::addEffectCue(EffectCueType type)
{
    Keyframe* frame = currentKeyframe();
    if (frame == nullptr)
        return;
    EffectCue cue;
    cue.type = type;
    // The whole preview transform is undone here, flip, aim and wielder rotation included. draw()
    // applies the same transform to cues, so the icon appears exactly at the popup point.
    cue.position = keyframeTransform().getInverse().transformPoint(popupPoint);
    cue.beginAtFrameStart = true;
    cue.onlyExecuteOnWeaponStopSwing = false;
    cue.onlyExecuteOnWeaponReload = false;
    // The fields of every cue type get a starting value, whichever type was asked for. The extents
    // of 5 are halves and mark a 10 by 10 area.
    cue.frameDuration = 1;
    cue.aabb = { 5.f, 5.f };
    cue.radius = 5.f;
    cue.sfxFilename.clear();
    cue.shakeAmount = 5.0f;
    cue.shakeTime = 5;
    cue.particleType = 0;
    cue.particleCount = 1;
    cue.particleBits = 0;
    frame->effectCues.push_back(cue);
}

void AttackScriptEditor::deleteSelection()
{
    std::vector<int> doomed = selection;
    std::sort(doomed.begin(), doomed.end());
    // The selection may be in any order. A repeated index would erase a second item, the one that
    // had moved up into the gap.
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    const auto eraseFrom = [&](auto& list) {
        // Erasing runs from the highest index down, so the lower ones stay right. For 1 and 3,
        // taking out 1 first would move item 3 to place 2 and the wrong one would go next.
        for (auto i = doomed.rbegin(); i != doomed.rend(); ++i)
            if (validIndex(list, *i))
                list.erase(list.begin() + *i);
    };
    Keyframe* frame = currentKeyframe();
    switch (editMode) {
    case AttackEditMode::KEYFRAME:
        if (weapon) {
            eraseFrom(weapon->shapes);
        } else if (script) {
            // A shape is removed from all keyframes at once, independently of syncKeyframeEdits,
            // since a gap in a single list would shift the indices that link shapes across
            // keyframes.
            for (Keyframe& each : script->keyframes)
                eraseFrom(each.shapes);
        }
        break;
    case AttackEditMode::SHAPE_VERTICES:
        if (weapon) {
            if (validIndex(weapon->shapes, selectedShape))
                eraseFrom(weapon->shapes[static_cast<std::size_t>(selectedShape)].vertices);
        } else if (frame != nullptr && validIndex(frame->shapes, selectedShape)) {
            // Every keyframe takes the current keyframe's corners of that shape, so the shapes stay parallel.
            eraseFrom(frame->shapes[static_cast<std::size_t>(selectedShape)].vertices);
            // The corners are copied out first because the loop below also writes to the current
            // keyframe. The other keyframes lose any corner positions of their own for this shape.
            const std::vector<sf::Vector2f> corners = frame->shapes[static_cast<std::size_t>(selectedShape)].vertices;
            for (Keyframe& each : script->keyframes)
                if (validIndex(each.shapes, selectedShape))
                    each.shapes[static_cast<std::size_t>(selectedShape)].vertices = corners;
        }
        break;
    case AttackEditMode::EFFECT_CUE:
        // Cues are removed from the current keyframe alone, as they were added.
        if (frame != nullptr)
            eraseFrom(frame->effectCues);
        break;
    case AttackEditMode::AIM:
        break;
    }
    // The old indices now name other items or none, so the selection cannot survive the deletion.
    selection.clear();
}
