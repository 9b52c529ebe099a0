#pragma once

// The text label lives with the other interface controls.
#include "platform/ui/Text.h"
