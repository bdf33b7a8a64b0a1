/*
 * Defines the process-wide MainFolder string, empty until something assigns it.
 */
#include "engine/foundation/main_folder.h"

namespace zarv::engine {

std::string MainFolder;

}  // namespace zarv::engine
