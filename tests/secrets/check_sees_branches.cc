// The check's own proof that it is armed: one branch on a byte marked secret, which memcheck
// must report (CTest expects this program to fail). Without it a build whose marks were
// compiled out would pass the check by seeing nothing.
#include <cstdio>

#include "platform/declassify.h"

int main() {
  unsigned char secret = 1;
  tindlebox::mark_secret(&secret, 1);
  if (secret != 0) std::puts("branched on a secret byte");
  return 0;
}
