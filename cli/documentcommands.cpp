// Commands over the documents; they register themselves here as they are built.
#include "cli/cliapp.h"

namespace marqen::cli {

void addDocumentCommands(Commands &commands)
{
    (void)commands;
}

} // namespace marqen::cli
