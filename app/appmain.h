#pragma once

// The entry point of the application code; the host program passes its command line unchanged.
#if defined(_WIN32)
#define MARQEN_APP_EXPORT __declspec(dllexport)
#else
#define MARQEN_APP_EXPORT __attribute__((visibility("default")))
#endif
extern "C" MARQEN_APP_EXPORT int marqen_app_main(int argc, char **argv);
