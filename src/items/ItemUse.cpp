#include "items/Item.h"
