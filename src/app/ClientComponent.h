#pragma once

#include <vector>

namespace sf {
class Event;
class RenderTarget;
} // namespace sf

// One part of the Client (the HUD, the GUI pass, a menu, an editor, ...): the Client calls these hooks on each
// of its components in the order of its lists, on the main thread. Every hook does nothing unless overridden.
class ClientComponent {
public:
    ClientComponent() = default;
    ClientComponent(const ClientComponent&) = default;
    ClientComponent& operator=(const ClientComponent&) = default;
    virtual ~ClientComponent() = default;

    // One fixed step of the Client.
    virtual void update() { }
    // One frame into the Client's target, with the frame fraction r (0 to 1) since the previous step.
    virtual void draw(sf::RenderTarget& target, float r) { }
    // An input event the main loop handed the Client (today mouse-button presses and releases, with the
    // button, the window pixel position and the press or release in the event's type). True when the
    // component took it: the components after it in the input order do not see it.
    virtual bool handleEvent(const sf::Event& event) { return false; }
    // The window's size changed; the Client's views are already fitted to it.
    virtual void resized() { }
    // The language changed: rebuild the texts held in the old one.
    virtual void refreshTexts() { }
};

// An ordered list of components that it does not own: each hook runs on every component in list order.
class ClientComponentList {
public:
    // Appends the component; it must outlive the list. A component may sit in several lists.
    void add(ClientComponent& component);

    void update();
    void draw(sf::RenderTarget& target, float r);
    // Offers the event to each component in turn until one takes it; true when one did.
    bool handleEvent(const sf::Event& event);
    void resized();
    void refreshTexts();

    const std::vector<ClientComponent*>& components() const { return list; }

private:
    std::vector<ClientComponent*> list;
};
