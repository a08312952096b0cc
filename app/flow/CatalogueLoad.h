#pragma once
// Loads the catalogue through the song catalogue manager from code that runs before any frame
// loop (the command-line tools): starts the load and runs the main thread's posted work until
// the manager reports its outcome. Main thread only.
#include <string>

namespace Quorlin::App {

// True once the catalogue is loaded; false with the reason in `why` when the load failed.
bool LoadCatalogueNow(std::string& why);

} // namespace Quorlin::App
