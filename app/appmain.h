#pragma once

// The entry point of the application code; the host program passes its command line unchanged.
extern "C" __attribute__((visibility("default"))) int marqen_app_main(int argc, char **argv);
