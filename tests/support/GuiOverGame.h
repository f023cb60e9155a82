#pragma once

// The debug GUI over the running game as the main loop drives it, for the window tests of the editors and menus
// the GUI draws: one step with the GUI's frame, and the pointer's buttons handed on as the loop hands them.
#include "app/Client.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Mouse.hpp>

// The GUI's frame opened, one step of the client, and its frame drawn into the window with the GUI over it (not
// shown yet).
inline void stepWithGuiOver(sf::RenderWindow& window, Client& client)
{
    ImGuiSfml::update(window, sf::milliseconds(16));
    client.update();
    window.clear(sf::Color::Black);
    client.draw(16666.f, 1.0f);
    window.resetGLStates();
    ImGuiSfml::render(window);
}

// A pointer button pressed or let go at the pixel, as the main loop hands it on: to the GUI, then the client.
inline void sendPointerButton(Client& client, sf::Mouse::Button button, sf::Vector2i at, bool pressed)
{
    sf::Event event {};
    event.type = pressed ? sf::Event::MouseButtonPressed : sf::Event::MouseButtonReleased;
    event.mouseButton.button = button;
    event.mouseButton.x = at.x;
    event.mouseButton.y = at.y;
    ImGuiSfml::processEvent(event);
    client.handleMouseButton(static_cast<int>(button), at.x, at.y, pressed);
}
