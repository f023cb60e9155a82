// The Client's component lists: every hook runs the components in list order, and an input event goes to them in
// turn until one takes it.
#include "app/ClientComponent.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Event.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A target nothing is drawn into (it needs no window): the fakes only note that they were asked to draw.
class NoTarget : public sf::RenderTarget {
public:
    sf::Vector2u getSize() const override { return { 0, 0 }; }
};

// Notes each call as "<name>.<hook>"; takes an event when told to.
class FakeComponent : public ClientComponent {
public:
    FakeComponent(std::string name, std::vector<std::string>& calls, bool takesEvents = false)
        : name(std::move(name))
        , calls(calls)
        , takesEvents(takesEvents)
    {
    }
    void update() override { calls.push_back(name + ".update"); }
    void draw(sf::RenderTarget& target, float r) override
    {
        calls.push_back(name + ".draw");
        drawnInto = &target;
        drawnWith = r;
    }
    bool handleEvent(const sf::Event& event) override
    {
        calls.push_back(name + ".event");
        seenButton = event.mouseButton.button;
        return takesEvents;
    }
    void resized() override { calls.push_back(name + ".resized"); }
    void refreshTexts() override { calls.push_back(name + ".refreshTexts"); }

    std::string name;
    std::vector<std::string>& calls;
    bool takesEvents;
    const sf::RenderTarget* drawnInto = nullptr;
    float drawnWith = -1.0f;
    int seenButton = -1;
};

sf::Event rightButtonPress()
{
    sf::Event event {};
    event.type = sf::Event::MouseButtonPressed;
    event.mouseButton = { sf::Mouse::Right, 10, 20 };
    return event;
}

TEST(ClientComponentList, EveryHookRunsTheComponentsInListOrder)
{
    std::vector<std::string> calls;
    FakeComponent a("a", calls);
    FakeComponent b("b", calls);
    FakeComponent c("c", calls);
    ClientComponent plain; // overrides nothing: every hook does nothing
    ClientComponentList list;
    // List order, not the order the components were made in.
    list.add(c);
    list.add(plain);
    list.add(a);
    list.add(b);

    NoTarget target;
    const struct {
        std::string hook;
        std::function<void()> run;
    } hooks[] = {
        { "update", [&] { list.update(); } },
        { "draw", [&] { list.draw(target, 0.25f); } },
        { "resized", [&] { list.resized(); } },
        { "refreshTexts", [&] { list.refreshTexts(); } },
    };
    for (const auto& hook : hooks) {
        SCOPED_TRACE(hook.hook);
        calls.clear();
        hook.run();
        EXPECT_EQ(calls, (std::vector<std::string> { "c." + hook.hook, "a." + hook.hook, "b." + hook.hook }));
    }
    for (const FakeComponent* component : { &a, &b, &c }) {
        EXPECT_EQ(component->drawnInto, &target);
        EXPECT_FLOAT_EQ(component->drawnWith, 0.25f);
    }
}

TEST(ClientComponentList, AnEventStopsAtTheFirstComponentThatTakesIt)
{
    std::vector<std::string> calls;
    ClientComponent plain; // takes nothing
    FakeComponent passes("passes", calls);
    FakeComponent takes("takes", calls, true);
    FakeComponent alsoTakes("alsoTakes", calls, true);
    ClientComponentList inputOrder;
    inputOrder.add(plain);
    inputOrder.add(passes);
    inputOrder.add(takes);
    inputOrder.add(alsoTakes);

    EXPECT_TRUE(inputOrder.handleEvent(rightButtonPress()));
    EXPECT_EQ(calls, (std::vector<std::string> { "passes.event", "takes.event" }));
    EXPECT_EQ(takes.seenButton, sf::Mouse::Right);
    EXPECT_EQ(alsoTakes.seenButton, -1);

    // When nobody takes it, every component sees it and the list says so.
    calls.clear();
    ClientComponentList nobodyTakes;
    nobodyTakes.add(passes);
    nobodyTakes.add(plain);
    EXPECT_FALSE(nobodyTakes.handleEvent(rightButtonPress()));
    EXPECT_EQ(calls, (std::vector<std::string> { "passes.event" }));
    EXPECT_FALSE(ClientComponentList().handleEvent(rightButtonPress()));
}

} // namespace
