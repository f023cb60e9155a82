#include "app/Client.h"

void Client::updateCamera() { }
