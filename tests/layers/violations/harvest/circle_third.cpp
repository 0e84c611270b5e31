#include "harvest/circle_first.h"
