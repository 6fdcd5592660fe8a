// A game file that reaches the enemies' private table round the layers: the check must refuse it.
#include "../enemies/kinds.hpp"
#include "game/game.hpp"
