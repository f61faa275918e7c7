// A library that the loader refuses: it needs a function that nothing defines.
extern "C" void vqtest_function_nobody_defines();

namespace {

struct Caller {
    Caller() { vqtest_function_nobody_defines(); }
} caller;

} // namespace
