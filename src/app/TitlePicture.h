#pragma once

#include "app/ClientComponent.h"

class Client;
class Config;

// The version stamp over the title screen, as a component of the Client's draw order right after the title
// screen: while the title screen has the screen (Client::screen), the version and the language code in the top
// left corner of the GUI view. It takes no input.
class TitlePicture : public ClientComponent {
public:
    TitlePicture(Client& client, const Config& config);

    void draw(sf::RenderTarget& target, float r) override;

private:
    Client& client;
    const Config& config;
};
