#pragma once

#include "app/ClientComponent.h"

class Client;
class Config;

// Stands in for the title screen until that is built, as a component of the Client's draw order: while the title
// screen has the screen (Client::screen), the title picture centred in the upper part of the GUI view, then the
// version stamp. It takes no input; the title screen that replaces it answers last in the input order.
class TitlePicture : public ClientComponent {
public:
    TitlePicture(Client& client, const Config& config);

    void draw(sf::RenderTarget& target, float r) override;

private:
    // The picture "gui/title.png" in the GUI view; nothing (and the view unchanged) while it is not loaded.
    void drawPicture(sf::RenderTarget& target);

    Client& client;
    const Config& config;
};
