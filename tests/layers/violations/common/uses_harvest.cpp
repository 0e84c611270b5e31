// common/ reaching up into harvest/.
#include "common/page_lines.h"
#include "platform/files.h"
#include "harvest/my_thread.h"
