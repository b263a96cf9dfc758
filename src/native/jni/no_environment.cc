// The shipped library reads no environment variable. It is linked with --wrap=getenv and
// --wrap=secure_getenv (src/native/jni/CMakeLists.txt), so a call of either anywhere in it, its
// statically linked dependencies included (simdjson looks up SIMDJSON_FORCE_IMPLEMENTATION on
// first use), lands here and finds nothing; the C library's functions are not even imported.
extern "C" {

// The linker's --wrap gives these names.
char* __wrap_getenv(const char*) { return nullptr; }         // NOLINT(bugprone-reserved-identifier)
char* __wrap_secure_getenv(const char*) { return nullptr; }  // NOLINT(bugprone-reserved-identifier)

}  // extern "C"
