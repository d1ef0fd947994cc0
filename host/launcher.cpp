#include "app/appmain.h"

// On Linux the program is this launcher: all application code lives in the app library.
int main(int argc, char **argv)
{
    return marqen_app_main(argc, argv);
}
