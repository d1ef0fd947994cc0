#pragma once

namespace marqen::test {

// A child process of the killed-window test: the real window over a data folder, signed in, saving invoices and
// payments through their forms, importing a backup through the settings screen and syncing, in a seeded random
// order, until it is killed. Arguments: data folder, journal file, seed, e-mail, password, backend URL and key,
// and "ledger" or "import" (what it does). Every payment's key is in the journal before its save is pressed.
int runKilledWindowChild(int argc, char **argv);

} // namespace marqen::test
