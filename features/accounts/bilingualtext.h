#pragma once

namespace marqen::app {

// One word of a screen: its key, the Arabic the screens are written in, and what it reads like in the English
// interface.
struct BilingualText
{
    const char *key;
    const char *arabic;
    const char *english;
};

} // namespace marqen::app
