// The game's additions to the headless driver: each feature adds its commands and state here.
#include "app/HeadlessDriver.h"

void AddGameDriverExtensions(HeadlessDriver& driver) { (void)driver; }
