/*
 * Passes each hook call through the stored pointers in the order they were added, with events
 * stopping at the first taker.
 */
#include "app/ClientComponent.h"

void ClientComponentList::add(ClientComponent& component)
{
    list.push_back(&component);
}

void ClientComponentList::update()
{
    // A hook must not add to the list that is calling it: push_back may reallocate the vector
    // under this loop.
    for (ClientComponent* component : list)
        component->update();
}

void ClientComponentList::draw(sf::RenderTarget& target, float r)
{
    for (ClientComponent* component : list)
        component->draw(target, r);
}

bool ClientComponentList::handleEvent(const sf::Event& event)
{
    for (ClientComponent* component : list) {
        if (component->handleEvent(event))
            return true;
    }
    return false;
}

void ClientComponentList::resized()
{
    for (ClientComponent* component : list)
        component->resized();
}

void ClientComponentList::refreshTexts()
{
    for (ClientComponent* component : list)
        component->refreshTexts();
}
