#include "app/Client.h"

void Client::stepGameOverScreen() { }
