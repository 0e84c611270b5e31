// Three units of harvest/ that include each other round in a circle.
#include "harvest/circle_second.h"
