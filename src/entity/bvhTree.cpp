#include "entity/bvhTree.h"

#include "base/Log.h"

#include <algorithm>
#include <cstdlib>

bool bvhTree::LeafSet::insert(int32_t id)
{
    if (id < 0)
        return false;
    const size_t i = static_cast<size_t>(id);
    if (i >= marks_.size())
        marks_.resize(std::max(i + 1, 2 * marks_.size()), 0);
    if (marks_[i] != 0)
        return false;
    marks_[i] = 1;
    // An id below the last one listed (or equal to it: erased earlier and still listed) needs a tidy before
    // the set is read again.
    if (tidy_ && !ids_.empty() && ids_.back() >= id)
        tidy_ = false;
    ids_.push_back(id);
    ++size_;
    return true;
}

size_t bvhTree::LeafSet::erase(int32_t id)
{
    if (!contains(id))
        return 0;
    marks_[static_cast<size_t>(id)] = 0;
    tidy_ = false;
    --size_;
    return 1;
}

void bvhTree::LeafSet::clear()
{
    for (int32_t id : ids_)
        marks_[static_cast<size_t>(id)] = 0;
    ids_.clear();
    tidy_ = true;
    size_ = 0;
}

void bvhTree::LeafSet::tidy() const
{
    if (tidy_)
        return;
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    ids_.erase(std::remove_if(ids_.begin(), ids_.end(), [this](int32_t id) { return !contains(id); }), ids_.end());
    tidy_ = true;
}

bvhTree::bvhTree()
    : nodes(INITIAL_CAPACITY)
    , nodeCapacity(INITIAL_CAPACITY)
    , freeList(0)
{
    for (int32_t i = 0; i < nodeCapacity; ++i) {
        nodes[i].parent = i + 1;
        nodes[i].height = -1;
    }
    nodes[nodeCapacity - 1].parent = NULL_NODE;
}

// The vectors and sets release every entity reference the pool and the cache hold.
bvhTree::~bvhTree() = default;

void bvhTree::setBox(int32_t node, const Box& b)
{
    TreeNode& n = nodes[node];
    n.minX = b.minX;
    n.minY = b.minY;
    n.maxX = b.maxX;
    n.maxY = b.maxY;
}

int32_t bvhTree::allocateNode()
{
    if (freeList == NULL_NODE) {
        // Every node is in use, so nodeCount equals the old capacity: the new nodes start there.
        const int32_t oldCapacity = nodeCapacity;
        nodeCapacity *= 2;
        nodes.resize(nodeCapacity);
        LOG(L_DEBUG) << "bvhTree::allocateNode"
                     << " Expanding node capacity. " << oldCapacity << " -> " << nodeCapacity;
        for (int32_t i = nodeCount; i < nodeCapacity; ++i) {
            nodes[i].parent = i + 1;
            nodes[i].height = -1;
        }
        nodes[nodeCapacity - 1].parent = NULL_NODE;
        freeList = nodeCount;
    }
    const int32_t id = freeList;
    TreeNode& n = nodes[id];
    freeList = n.parent;
    n.parent = NULL_NODE;
    n.child1 = NULL_NODE;
    n.child2 = NULL_NODE;
    n.height = 0;
    n.entity.reset();
    ++nodeCount;
    return id;
}

void bvhTree::freeNode(int32_t node)
{
    TreeNode& n = nodes[node];
    n.parent = freeList;
    n.child1 = NULL_NODE;
    n.child2 = NULL_NODE;
    n.height = -1;
    n.entity.reset();
    --nodeCount;
    freeList = node;
}

void bvhTree::replaceChild(int32_t parent, int32_t oldChild, int32_t newChild)
{
    if (parent == NULL_NODE) {
        root = newChild;
        return;
    }
    TreeNode& p = nodes[parent];
    if (p.child1 == oldChild)
        p.child1 = newChild;
    else
        p.child2 = newChild;
}

void bvhTree::refitUpwards(int32_t node)
{
    while (node != NULL_NODE) {
        node = balance(node);
        TreeNode& n = nodes[node];
        const TreeNode& c1 = nodes[n.child1];
        const TreeNode& c2 = nodes[n.child2];
        n.height = 1 + std::max(c1.height, c2.height);
        setBox(node, unionOf(c1.box(), c2.box()));
        node = n.parent;
    }
}

void bvhTree::insertLeaf(int32_t leaf)
{
    if (root == NULL_NODE) {
        root = leaf;
        nodes[leaf].parent = NULL_NODE;
        return;
    }

    // Find the best sibling: descend while stopping here would cost more than going into a child. The cost of
    // a subtree is measured by box perimeters; "inheritance" is the growth every ancestor pays.
    const Box leafBox = nodes[leaf].box();
    int32_t index = root;
    while (!nodes[index].isLeaf()) {
        const TreeNode& n = nodes[index];
        const float area = perimeter(n.box());
        const float combined = perimeter(unionOf(n.box(), leafBox));
        const float cost = 2.0f * combined;
        const float inheritance = 2.0f * (combined - area);

        auto childCost = [&](int32_t child) {
            const TreeNode& c = nodes[child];
            const float grown = perimeter(unionOf(leafBox, c.box()));
            return c.isLeaf() ? grown + inheritance : grown - perimeter(c.box()) + inheritance;
        };
        const float cost1 = childCost(n.child1);
        const float cost2 = childCost(n.child2);
        if (cost < cost1 && cost < cost2)
            break;
        index = cost1 < cost2 ? n.child1 : n.child2;
    }

    const int32_t sibling = index;
    const int32_t oldParent = nodes[sibling].parent;
    const int32_t newParent = allocateNode(); // may grow the pool: take no references across it
    TreeNode& p = nodes[newParent];
    p.parent = oldParent;
    setBox(newParent, unionOf(leafBox, nodes[sibling].box()));
    p.height = nodes[sibling].height + 1;
    p.child1 = sibling;
    p.child2 = leaf;
    nodes[sibling].parent = newParent;
    nodes[leaf].parent = newParent;
    replaceChild(oldParent, sibling, newParent);

    refitUpwards(nodes[leaf].parent);
}

void bvhTree::removeLeaf(int32_t leaf)
{
    if (leaf == root) {
        root = NULL_NODE;
        return;
    }
    const int32_t parent = nodes[leaf].parent;
    if (parent == NULL_NODE) {
        LOG(L_ERROR) << "bvhTree::removeLeaf"
                     << ": node " << leaf << " is not linked into the tree";
        return;
    }
    const int32_t grandparent = nodes[parent].parent;
    const int32_t sibling = nodes[parent].child1 == leaf ? nodes[parent].child2 : nodes[parent].child1;
    freeNode(parent);
    nodes[leaf].parent = NULL_NODE;

    if (grandparent == NULL_NODE) {
        root = sibling;
        nodes[sibling].parent = NULL_NODE;
        return;
    }
    replaceChild(grandparent, parent, sibling);
    nodes[sibling].parent = grandparent;
    refitUpwards(grandparent);
}

int32_t bvhTree::rotateUp(int32_t iP, int32_t iRise, int32_t iStay)
{
    TreeNode& P = nodes[iP];
    TreeNode& U = nodes[iRise];
    const TreeNode& S = nodes[iStay];
    const int32_t iU1 = U.child1;
    const int32_t iU2 = U.child2;
    U.child1 = iP;
    U.parent = P.parent;
    P.parent = iRise;
    replaceChild(U.parent, iP, iRise);
    const bool u1Higher = nodes[iU1].height > nodes[iU2].height;
    const int32_t iHigh = u1Higher ? iU1 : iU2;
    const int32_t iLow = u1Higher ? iU2 : iU1;
    U.child2 = iHigh;
    // The lower child takes the rising child's place under P.
    if (P.child1 == iRise)
        P.child1 = iLow;
    else
        P.child2 = iLow;
    nodes[iLow].parent = iP;
    setBox(iP, unionOf(S.box(), nodes[iLow].box()));
    setBox(iRise, unionOf(P.box(), nodes[iHigh].box()));
    P.height = 1 + std::max(S.height, nodes[iLow].height);
    U.height = 1 + std::max(P.height, nodes[iHigh].height);
    return iRise;
}

int32_t bvhTree::balance(int32_t iP)
{
    TreeNode& P = nodes[iP];
    if (P.isLeaf() || P.height < 2)
        return iP;

    const int32_t iL = P.child1;
    const int32_t iR = P.child2;
    TreeNode& L = nodes[iL];
    TreeNode& R = nodes[iR];
    const int32_t d = R.height - L.height;

    if (d > 1)
        return rotateUp(iP, iR, iL);
    if (d < -1)
        return rotateUp(iP, iL, iR);
    return iP;
}

bool bvhTree::isLeafInUse(int32_t id) const
{
    if (id < 0 || id >= nodeCapacity)
        return false;
    const TreeNode& n = nodes[id];
    return n.height == 0 && n.isLeaf();
}

int32_t bvhTree::createProxy(const Box& tight, std::shared_ptr<void> entity)
{
    const int32_t leaf = allocateNode();
    setBox(
        leaf, { tight.minX - FAT_MARGIN, tight.minY - FAT_MARGIN, tight.maxX + FAT_MARGIN, tight.maxY + FAT_MARGIN });
    nodes[leaf].entity = std::move(entity);
    nodes[leaf].height = 0;
    insertLeaf(leaf);
    movedLeaves.insert(leaf);
    return leaf;
}

bool bvhTree::moveProxy(int32_t leaf, const Box& tight, float vx, float vy)
{
    if (!isLeafInUse(leaf)) {
        LOG(L_ERROR) << "bvhTree::moveProxy"
                     << ": " << leaf << " is not a leaf of this tree";
        return false;
    }
    if (contains(nodes[leaf].box(), tight))
        return false;

    removeLeaf(leaf);
    Box fat { tight.minX - FAT_MARGIN, tight.minY - FAT_MARGIN, tight.maxX + FAT_MARGIN, tight.maxY + FAT_MARGIN };
    const float dx = VELOCITY_STRETCH * vx;
    const float dy = VELOCITY_STRETCH * vy;
    if (dx < 0.0f)
        fat.minX += dx;
    else
        fat.maxX += dx;
    if (dy < 0.0f)
        fat.minY += dy;
    else
        fat.maxY += dy;
    setBox(leaf, fat);
    insertLeaf(leaf);
    movedLeaves.insert(leaf);
    return true;
}

void bvhTree::destroyProxy(int32_t& leaf)
{
    if (leaf == NULL_NODE)
        return;
    if (!isLeafInUse(leaf)) {
        LOG(L_ERROR) << "bvhTree::destroyProxy"
                     << ": " << leaf << " is not a leaf of this tree";
        leaf = NULL_NODE;
        return;
    }
    staleLeaves.insert(leaf);
    // A leaf created or moved in this step and destroyed before the pairs were updated must not be queried:
    // its node is free (or already someone else's). The stale mark alone drops its old records.
    movedLeaves.erase(leaf);
    removeLeaf(leaf);
    freeNode(leaf);
    leaf = NULL_NODE;
}

void bvhTree::queryBox(const Box& box, std::vector<int32_t>& out)
{
    if (root == NULL_NODE || !overlaps(nodes[root].box(), box))
        return;
    const size_t needed = static_cast<size_t>(nodes[root].height) + 3;
    if (queryStack_.size() < needed)
        queryStack_.resize(needed);
    int32_t* stack = queryStack_.data();
    size_t top = 0;
    stack[top++] = root;
    while (top > 0) {
        const int32_t n = stack[--top];
        const TreeNode& node = nodes[n];
        if (node.isLeaf()) {
            out.push_back(n);
            continue;
        }
        stack[top] = node.child1;
        top += overlaps(nodes[node.child1].box(), box);
        stack[top] = node.child2;
        top += overlaps(nodes[node.child2].box(), box);
    }
}

void bvhTree::queryPairs(int32_t q)
{
    if (!isLeafInUse(q) || root == NULL_NODE)
        return;
    const Box qBox = nodes[q].box();
    if (!overlaps(nodes[root].box(), qBox))
        return;
    // Depth first with an explicit stack. A child is tested against q before it is pushed rather than after
    // it is popped (the same nodes are visited), and the push itself is branch-free: the child is always
    // written and the stack only grows when it overlaps, so the unpredictable overlap tests cost no branch
    // mispredictions. Each level adds at most one entry beyond the one popped, so height + 2 entries suffice.
    const size_t needed = static_cast<size_t>(nodes[root].height) + 3;
    if (queryStack_.size() < needed)
        queryStack_.resize(needed);
    int32_t* stack = queryStack_.data();
    size_t top = 0;
    stack[top++] = root;
    while (top > 0) {
        const int32_t n = stack[--top];
        const TreeNode& node = nodes[n];
        if (node.isLeaf()) {
            if (n != q)
                pairBuffer.emplace_back(std::min(q, n), std::max(q, n));
            continue;
        }
        stack[top] = node.child1;
        top += overlaps(nodes[node.child1].box(), qBox);
        stack[top] = node.child2;
        top += overlaps(nodes[node.child2].box(), qBox);
    }
}

void bvhTree::queryMovedLeaves()
{
    // The same as queryPairs for every moved leaf in ascending order (the buffer is sorted afterwards, so the
    // order of its entries does not matter, and a pair found twice is cached once either way), but
    // QUERY_LANES traversals advance side by side. A single
    // traversal waits on one node load after another; interleaved ones keep several loads in flight.
    constexpr size_t QUERY_LANES = 8;
    if (root == NULL_NODE)
        return;
    const size_t depth = static_cast<size_t>(nodes[root].height) + 3;
    if (queryStack_.size() < depth * QUERY_LANES)
        queryStack_.resize(depth * QUERY_LANES);

    struct Lane {
        int32_t leaf = NULL_NODE;
        Box box;
        int32_t* stack = nullptr;
        size_t top = 0;
    };
    Lane lanes[QUERY_LANES];
    for (size_t k = 0; k < QUERY_LANES; ++k)
        lanes[k].stack = queryStack_.data() + k * depth;

    auto next = movedLeaves.begin();
    // Gives the lane the next moved leaf whose box meets the root's; false when none is left.
    auto refill = [&](Lane& lane) {
        while (next != movedLeaves.end()) {
            const int32_t q = *next++;
            if (!isLeafInUse(q) || !overlaps(nodes[root].box(), nodes[q].box()))
                continue;
            lane.leaf = q;
            lane.box = nodes[q].box();
            lane.top = 0;
            lane.stack[lane.top++] = root;
            return true;
        }
        return false;
    };

    size_t active = 0;
    for (Lane& lane : lanes)
        active += refill(lane);
    while (active > 0) {
        for (Lane& lane : lanes) {
            if (lane.top == 0)
                continue;
            const int32_t n = lane.stack[--lane.top];
            const TreeNode& node = nodes[n];
            if (node.isLeaf()) {
                // A pair of two moved leaves is taken from the query of the lower id only: the higher one's
                // query would add it a second time, and the sort would have to drop the repeat.
                if (n != lane.leaf && !(n < lane.leaf && movedLeaves.contains(n)))
                    pairBuffer.emplace_back(std::min(lane.leaf, n), std::max(lane.leaf, n));
            } else {
                lane.stack[lane.top] = node.child1;
                lane.top += overlaps(nodes[node.child1].box(), lane.box);
                lane.stack[lane.top] = node.child2;
                lane.top += overlaps(nodes[node.child2].box(), lane.box);
            }
            if (lane.top == 0 && !refill(lane))
                --active;
        }
    }
}

void bvhTree::updatePairs()
{
    pairBuffer.clear();
    queryMovedLeaves();

    staleLeaves.insert(movedLeaves.begin(), movedLeaves.end());
    if (!staleLeaves.empty()) {
        for (int32_t i = 0; i < static_cast<int32_t>(pairs.size()); ++i) {
            PairRecord& r = pairs[i];
            if (!r.entityA)
                continue;
            if (!(staleLeaves.contains(r.leafA) | staleLeaves.contains(r.leafB)))
                continue;
            r.entityA.reset();
            r.entityB.reset();
            r.next = freePair;
            freePair = i;
        }
    }
    movedLeaves.clear();
    staleLeaves.clear();

    std::sort(pairBuffer.begin(), pairBuffer.end());
    for (size_t i = 0; i < pairBuffer.size(); ++i) {
        if (i > 0 && pairBuffer[i] == pairBuffer[i - 1])
            continue;
        const auto [a, b] = pairBuffer[i];
        if (freePair == NULL_NODE) {
            pairs.push_back({ NULL_NODE, a, b, nodes[a].entity, nodes[b].entity });
        } else {
            PairRecord& r = pairs[freePair];
            const int32_t next = r.next;
            r.leafA = a;
            r.leafB = b;
            r.entityA = nodes[a].entity;
            r.entityB = nodes[b].entity;
            r.next = NULL_NODE;
            freePair = next;
        }
    }
}

bool bvhTree::validate() const
{
    if (nodeCapacity != static_cast<int32_t>(nodes.size()))
        return false;
    // Free list: every entry free, no cycles.
    int32_t freeCount = 0;
    for (int32_t f = freeList; f != NULL_NODE; f = nodes[f].parent) {
        if (f < 0 || f >= nodeCapacity || nodes[f].height != -1 || ++freeCount > nodeCapacity)
            return false;
    }
    if (freeCount + nodeCount != nodeCapacity)
        return false;
    if (root == NULL_NODE)
        return nodeCount == 0;
    if (nodes[root].parent != NULL_NODE)
        return false;

    // Walk the tree from the root; every node must be reached once and obey the structural rules.
    int32_t reached = 0;
    std::vector<int32_t> stack { root };
    while (!stack.empty()) {
        const int32_t id = stack.back();
        stack.pop_back();
        if (id < 0 || id >= nodeCapacity || ++reached > nodeCount)
            return false;
        const TreeNode& n = nodes[id];
        if (n.isLeaf()) {
            if (n.height != 0 || n.child2 != NULL_NODE)
                return false;
            continue;
        }
        if (n.child2 == NULL_NODE || n.entity)
            return false;
        const TreeNode& c1 = nodes[n.child1];
        const TreeNode& c2 = nodes[n.child2];
        if (c1.parent != id || c2.parent != id)
            return false;
        // Heights must be exact; balance is not checked: a single rotation can leave two siblings whose
        // heights differ by 2 (the moved-down node inherits the imbalance), which searches do not mind.
        if (n.height != 1 + std::max(c1.height, c2.height))
            return false;
        const Box u = unionOf(c1.box(), c2.box());
        if (u.minX != n.minX || u.minY != n.minY || u.maxX != n.maxX || u.maxY != n.maxY)
            return false;
        stack.push_back(n.child1);
        stack.push_back(n.child2);
    }
    return reached == nodeCount;
}
