// What LeakSanitizer leaves out of its report in a sanitizer build; included by each main().
#pragma once

#if defined(__SANITIZE_ADDRESS__)
// The Firebird client keeps its engine state and big-number tables for the
// life of the process; they are not ours to free. Read by LeakSanitizer at
// exit, so no environment variable has to reach the test.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfbclient.so\nleak:libtommath.so\nleak:libEngine12.so\n";
}
#endif
