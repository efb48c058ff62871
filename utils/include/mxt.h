#pragma once
// MXT: small helpers between the game and the Kestrel framework.
#include <kestrel.h>
