// Linked into every test program: it logs warnings and above from the start, whatever application object it
// makes (ZvtTest::baseLogRules).
#include "ZvtTestSupport.h"

namespace {

const bool s_quiet = (ZvtTest::useLogRules(), true);

} // namespace
