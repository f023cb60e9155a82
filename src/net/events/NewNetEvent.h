#pragma once

#include <memory>

class NetEvent;

// A new kind-4 event (as NetEvent's constructor), for the makers and the kind table. Its memory is recycled: a fight
// makes events with every sound and hit, and an event's block goes back to the spares when the last pointer to it
// goes.
std::shared_ptr<NetEvent> newNetEvent(float x, float y, float width = 1.f, float height = 1.f);
