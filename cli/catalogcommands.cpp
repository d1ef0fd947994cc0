// Commands over the catalogs; they register themselves here as they are built.
#include "cli/cliapp.h"

namespace marqen::cli {

void addCatalogCommands(Commands &commands)
{
    (void)commands;
}

} // namespace marqen::cli
