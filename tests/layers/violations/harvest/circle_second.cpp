// Its header would be circle_second.h; the source alone closes the circle through the third.
#include "harvest/circle_third.h"
