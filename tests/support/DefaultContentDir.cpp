// Linked into every test program: a test run by hand, from any folder, finds the source tree's
// content/ folder, unless BT_CONTENT_DIR names another.
#include <cstdlib>

namespace {

const bool kContentDirKnown = ::setenv("BT_CONTENT_DIR", BT_TEST_CONTENT_DIR, 0) == 0;

}  // namespace
