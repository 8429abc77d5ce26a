/*
 * Reads an environment variable through Qt; an unset one gives empty text.
 */
#include "plat/Environment.h"

#include <QtGlobal>

namespace plat {

QString SystemEnvironment::variable(const char* name) { return qEnvironmentVariable(name); }

} // namespace plat
