// Allowed: its own layer and the ones below.
#include <vector>
#include "common/page_lines.h"
#include "harvest/run_end.h"
#include "platform/files.h"
