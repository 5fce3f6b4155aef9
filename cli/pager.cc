#include "cli/pager.h"

void pager_account(int, int) {}
bool pager_active() { return false; }
void pager_reset() {}
