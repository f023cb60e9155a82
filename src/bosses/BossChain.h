#pragma once

#include "bosses/BossMonster.h"

#include <memory>
#include <vector>

// A boss that is a chain of objects of its own class (Self): the head, which runs the fight, and the segments that
// follow it, each linked to the object in front of it and to the head. The head alone lists its segments, from
// the one behind it to the tail. How the segments move, and how a hit on one reaches the head, is the kind's own.
template <class Self> class BossChain : public BossMonster {
public:
    std::shared_ptr<Self> getHead() const { return head.lock(); }
    std::shared_ptr<Self> getPrevious() const { return previous.lock(); }
    const std::vector<std::shared_ptr<Self>>& getSegments() const { return segments; }

    // The head, or a segment.
    bool isHead = false;

protected:
    BossChain(float x, float y, EntityType type, float size, bool head)
        : BossMonster(x, y, type, size, size)
        , isHead(head)
    {
    }

    // The segments go with the head: each is left dead and to be removed, and the list is emptied.
    void dropSegments()
    {
        for (const auto& segment : segments) {
            segment->dead = true;
            segment->removeWhenDead = true;
        }
        segments.clear();
    }

    std::vector<std::shared_ptr<Self>> segments;
    std::weak_ptr<Self> head;
    std::weak_ptr<Self> previous;
};
