// harvest/ reaching up into the window, and Qt by its lower-case name.
#include <qglobal.h>
#include "app/frm_main.h"
