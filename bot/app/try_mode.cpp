#include "app/modes.h"
int RunTry(const std::string&, const CTryRequest&) { return 2; }
