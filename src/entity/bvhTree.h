#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The broad phase of the entity collision pass: a dynamic bounding-volume tree of axis-aligned boxes with one
// leaf per colliding entity, and a persistent cache of the leaf pairs whose boxes overlap.
//
// Each leaf holds a fattened box (the entity's tight box grown by FAT_MARGIN, and stretched along the velocity
// when it is re-inserted), so that small moves leave the tree alone. Only leaves that were created or
// re-inserted since the last updatePairs are queried again; pairs of two leaves that stayed put survive in the
// cache untouched. The collision pass asks the tree for the pairs and tests the real hit boxes itself.
//
// The tree does not know the entity class. A leaf carries an owning reference to its entity as an opaque
// std::shared_ptr<void>; the entity pass hands in a std::shared_ptr<Entity> (convert to the base class first,
// so the stored address is the Entity's own) and gets it back with std::static_pointer_cast<Entity>. The
// leaf id ("proxy id") is returned to the caller, who keeps it with the entity; a leaf id is valid only in the
// tree that issued it.
//
// Typical use by the entity pass, per entity and step:
//     no leaf yet:         proxyId = tree.createProxy(tightBox, entityPtr);
//     leaf, box changed:   tree.moveProxy(proxyId, tightBox, vx, vy);
//     leaves the tree:     tree.destroyProxy(proxyId);   // resets proxyId to NULL_NODE
// then once per collision pass tree.updatePairs() and a walk over `pairs`, skipping free slots (entityA null).
//
// Not thread-safe: used only by the thread that steps its engine.
class bvhTree {
public:
    static constexpr int32_t NULL_NODE = -1;
    // Pool size of a new tree; the pool doubles whenever it is full.
    static constexpr int32_t INITIAL_CAPACITY = 64;
    // Pixels a leaf's box is grown by on every side beyond the entity's tight box.
    static constexpr float FAT_MARGIN = 8.0f;
    // A re-inserted leaf's box is stretched by this many steps of the entity's velocity.
    static constexpr float VELOCITY_STRETCH = 2.0f;

    // Entity::forgottenLeafCount when the collision pass last released this tree's stale leaves.
    std::uint32_t forgottenLeavesSeen = 0;

    // An axis-aligned box in world pixels (y downwards).
    struct Box {
        float minX = 0.0f;
        float minY = 0.0f;
        float maxX = 0.0f;
        float maxY = 0.0f;
    };

    // One entry of the node pool.
    struct TreeNode {
        // For a leaf the fat box of its entity, for an inner node the union of its children's boxes.
        float minX = 0.0f;
        float minY = 0.0f;
        float maxX = 0.0f;
        float maxY = 0.0f;
        // Parent id, NULL_NODE at the root; in a free node the next free node id (NULL_NODE at the end).
        int32_t parent = NULL_NODE;
        // Children ids; child1 == NULL_NODE marks a leaf.
        int32_t child1 = NULL_NODE;
        int32_t child2 = NULL_NODE;
        // 0 for a leaf, 1 + the larger child height for an inner node, -1 for a free node.
        int32_t height = -1;
        // The leaf's entity; null for inner and free nodes. Kept behind the fields a query reads.
        std::shared_ptr<void> entity;

        bool isLeaf() const { return child1 == NULL_NODE; }
        Box box() const { return { minX, minY, maxX, maxY }; }
    };

    // One entry of the pair cache. entityA null marks a free slot.
    struct PairRecord {
        // Free-list link, meaningful only while the slot is free.
        int32_t next = NULL_NODE;
        // The two leaf ids, leafA < leafB.
        int32_t leafA = NULL_NODE;
        int32_t leafB = NULL_NODE;
        // The entities of leafA and leafB.
        std::shared_ptr<void> entityA;
        std::shared_ptr<void> entityB;
    };

    // A set of leaf ids with constant-time insert, erase and membership (one mark per id), iterated in
    // ascending order. Erased ids are only unmarked; the id list is sorted and cleaned up lazily, the first
    // time the set is iterated after a change, so iterators are invalidated by any insert or erase.
    class LeafSet {
    public:
        using const_iterator = std::vector<int32_t>::const_iterator;

        // True when the id was not in the set yet. Negative ids are ignored.
        bool insert(int32_t id);
        template <typename It> void insert(It first, It last)
        {
            for (; first != last; ++first)
                insert(*first);
        }
        // The number of ids removed (0 or 1).
        size_t erase(int32_t id);
        bool contains(int32_t id) const
        {
            return id >= 0 && static_cast<size_t>(id) < marks_.size() && marks_[static_cast<size_t>(id)] != 0;
        }
        size_t count(int32_t id) const { return contains(id) ? 1 : 0; }
        bool empty() const { return size_ == 0; }
        size_t size() const { return size_; }
        void clear();
        const_iterator begin() const
        {
            tidy();
            return ids_.begin();
        }
        const_iterator end() const
        {
            tidy();
            return ids_.end();
        }

    private:
        // Sorts the id list and drops erased ids and repeats.
        void tidy() const;

        mutable std::vector<int32_t> ids_;
        mutable bool tidy_ = true;
        std::vector<uint8_t> marks_;
        size_t size_ = 0;
    };

    bvhTree();
    ~bvhTree();
    // Leaf ids belong to one tree: a copy would hand out the same ids twice.
    bvhTree(const bvhTree&) = delete;
    bvhTree& operator=(const bvhTree&) = delete;

    // --- The leaf rules of the entity pass ---

    // Creates a leaf whose fat box is the tight box grown by FAT_MARGIN on every side, links it into the tree,
    // marks it moved and returns its id.
    int32_t createProxy(const Box& tight, std::shared_ptr<void> entity);
    // Keeps an existing leaf around the entity's new tight box. While the fat box still contains the tight
    // box nothing happens and false is returned. Otherwise the leaf is taken out, given the tight box grown by
    // FAT_MARGIN and stretched by VELOCITY_STRETCH x the velocity (a negative displacement lowers the minimum,
    // a zero or positive one raises the maximum), put back and marked moved; true is returned. An id that is
    // not a leaf of this tree logs an ERROR and changes nothing.
    bool moveProxy(int32_t leaf, const Box& tight, float vx, float vy);
    // Unlinks and frees a leaf, marks its id stale (its cached pairs go at the next updatePairs) and resets the
    // caller's id to NULL_NODE, so that a later re-add of the same entity cannot touch the freed (and possibly
    // reused) node. NULL_NODE is ignored; an id that is not a leaf of this tree logs an ERROR and is reset too.
    void destroyProxy(int32_t& leaf);

    // --- The tree operations ---

    // Returns the id of a fresh node (parent and children NULL_NODE, height 0, no entity), doubling the pool
    // when none is free.
    int32_t allocateNode();
    // Links a node whose box and entity are set into the tree.
    void insertLeaf(int32_t leaf);
    // Unlinks a leaf; the leaf node itself stays allocated.
    void removeLeaf(int32_t leaf);
    // Rotates the subtree at the node when its children's heights differ by more than one and returns the id
    // of the node that now stands where the given one stood.
    int32_t balance(int32_t node);
    // One rotation of balance: P's child iRise takes P's place with P under it; P keeps its child iStay and the
    // lower of iRise's children. Returns iRise.
    int32_t rotateUp(int32_t iP, int32_t iRise, int32_t iStay);
    // Appends (lower id, higher id) for every other leaf whose box overlaps the leaf's box to pairBuffer. An id
    // that is not a leaf in use (a leaf destroyed since it moved) finds nothing.
    void queryPairs(int32_t leaf);
    // Brings the pair cache up to date: drops every record that names a moved, created or destroyed leaf and
    // adds the pairs the moved leaves overlap now.
    void updatePairs();

    // --- Queries ---

    // Appends the id of every leaf whose fat box overlaps the box to out, in no particular order. Allocates
    // nothing once out and the query stack have grown to the sizes they need.
    void queryBox(const Box& box, std::vector<int32_t>& out);

    // True when the id names a leaf in use in this tree.
    bool isLeafInUse(int32_t id) const;
    // The height of the tree (-1 when empty).
    int32_t getHeight() const { return root == NULL_NODE ? -1 : nodes[root].height; }
    // Every structural rule of the tree holds: parent links, heights, boxes that are unions of their
    // children, leaves reachable from the root, the free list and the node count. For tests and debugging.
    bool validate() const;

    static Box unionOf(const Box& a, const Box& b)
    {
        // The same picks as std::min and std::max.
        return { b.minX < a.minX ? b.minX : a.minX, b.minY < a.minY ? b.minY : a.minY,
            a.maxX < b.maxX ? b.maxX : a.maxX, a.maxY < b.maxY ? b.maxY : a.maxY };
    }
    static float perimeter(const Box& b) { return 2.0f * ((b.maxX - b.minX) + (b.maxY - b.minY)); }
    // Touching boxes overlap. Apart only when one box's minimum lies beyond the other's maximum. Evaluated
    // without short cuts: four comparisons are cheaper than the branches between them.
    static bool overlaps(const Box& a, const Box& b)
    {
        const bool apart
            = (a.minX - b.maxX > 0.0f) | (a.minY - b.maxY > 0.0f) | (b.minX - a.maxX > 0.0f) | (b.minY - a.maxY > 0.0f);
        return !apart;
    }
    // b lies inside a (edges may coincide).
    static bool contains(const Box& a, const Box& b)
    {
        return a.minX <= b.minX && a.minY <= b.minY && a.maxX >= b.maxX && a.maxY >= b.maxY;
    }

    // The tree's state; read it freely, change it only through the operations above.
    int32_t root = NULL_NODE;
    std::vector<TreeNode> nodes;
    int32_t nodeCount = 0;
    int32_t nodeCapacity = 0;
    int32_t freeList = NULL_NODE;
    // Leaves created or re-inserted since the last updatePairs.
    LeafSet movedLeaves;
    // Leaf ids whose cached pairs must be dropped at the next updatePairs.
    LeafSet staleLeaves;
    // Candidates found by queryPairs, lower id first.
    std::vector<std::pair<int32_t, int32_t>> pairBuffer;
    // First free slot of the pair cache, NULL_NODE when none.
    int32_t freePair = NULL_NODE;
    // The persistent pair cache.
    std::vector<PairRecord> pairs;

private:
    void freeNode(int32_t node);
    void setBox(int32_t node, const Box& b);
    // Replaces the child slot of `parent` that names `oldChild` with `newChild`, or makes `newChild` the root
    // when there is no parent.
    void replaceChild(int32_t parent, int32_t oldChild, int32_t newChild);
    // Recomputes height and box of every node from `node` up to the root, balancing on the way.
    void refitUpwards(int32_t node);
    // queryPairs for every id of movedLeaves.
    void queryMovedLeaves();

    std::vector<int32_t> queryStack_;
};
