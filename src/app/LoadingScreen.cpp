/*
 * Runs the start-up wait while ResourceManager loads. The run loop handles window events, draws a
 * frame and then pauses, until loading ends or the window closes. Its draw step fetches the
 * picture as soon as the resource manager has it and paints it twice from one sprite, and
 * progressWidth turns the task counts into the width of the second painting.
 */
#include "app/LoadingScreen.h"

#include "resources/ResourceManager.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

LoadingScreen::LoadingScreen() = default;
LoadingScreen::~LoadingScreen() = default;

int LoadingScreen::progressWidth(int width, int finishedTasks, int totalTasks)
{
    if (totalTasks <= 0 || width <= 0)
        return 0;
    // With 3 of 7 tasks finished and a width of 200, the fraction is about 0.4286, the product
    // about 85.7 and the result 85.
    const float fraction = static_cast<float>(finishedTasks) / static_cast<float>(totalTasks);
    const int w = static_cast<int>(static_cast<float>(width) * fraction);
    // Holds the result inside the picture even when the counts disagree, such as 8 finished of 7.
    return std::clamp(w, 0, width);
}

void LoadingScreen::run(sf::RenderWindow& window, bool ignoreLoadScreen)
{
    while (!ResourceManager::isInitializationFinished()) {
        if (!window.isOpen() || ignoreLoadScreen)
            return;
        // Uploading textures needs the window's graphics context: the last part of loading runs here.
        if (ResourceManager::areLoaderThreadsDone())
            ResourceManager::finishInitialization(false);
        sf::Event event;
        while (window.pollEvent(event)) {
            if (event.type == sf::Event::Closed) {
                ResourceManager::cancelInitialization();
                window.close();
            }
        }
        // The event loop above may just have closed the window; leaving here keeps the frame below
        // from being drawn to a closed one.
        if (!window.isOpen())
            return;
        draw(window);
        window.display();
        // A frame every 20 ms; the loaders' end is seen within a millisecond, so the last part starts at once.
        for (int waited = 0; waited < 20 && !ResourceManager::areLoaderThreadsDone(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void LoadingScreen::draw(sf::RenderWindow& window)
{
    window.clear(sf::Color(0, 0, 0, 255));
    if (!sprite_) {
        if (sf::Texture* texture = ResourceManager::getLoadingScreenTexture()) {
            sprite_ = std::make_unique<sf::Sprite>(*texture);
            width_ = static_cast<int>(texture->getSize().x);
            height_ = static_cast<int>(texture->getSize().y);
        }
        return;
    }
    window.setView(window.getDefaultView());
    const sf::Vector2u size = window.getSize();
    sprite_->setPosition(static_cast<float>(static_cast<int>(size.x) - width_ - MARGIN),
        static_cast<float>(static_cast<int>(size.y) - height_ - MARGIN));
    // The previous frame left the sprite cut to the progress width and at full strength, so both
    // rectangle and colour are set again before the faint painting.
    sprite_->setTextureRect(sf::IntRect(0, 0, width_, height_));
    sprite_->setColor(sf::Color(255, 255, 255, FAINT_ALPHA));
    window.draw(*sprite_);
    const int done = progressWidth(width_, ResourceManager::getFinishedTaskCount(), ResourceManager::getTaskTotal());
    sprite_->setTextureRect(sf::IntRect(0, 0, done, height_));
    sprite_->setColor(sf::Color(255, 255, 255, 255));
    window.draw(*sprite_);
}
