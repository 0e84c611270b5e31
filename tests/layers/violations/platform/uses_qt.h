// Qt in the engine.
#include <string>
#include <QString>
