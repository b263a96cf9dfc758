// The shipped library reads no environment variable. It is linked with --wrap for getenv and
// secure_getenv (src/native/jni/CMakeLists.txt), so a call of either anywhere in it, its
// statically linked dependencies included, lands here and finds nothing; the C library's
// functions are not even imported.
// gettext and strerror are wrapped too: glibc's versions look up the message catalog, which
// reads LANGUAGE, LC_ALL and LANG, and the static C++ runtime calls them for the texts of the
// exceptions it makes (std::system_error of a failed thread start, std::length_error, ...),
// which the library never shows anyone.
extern "C" {

// The linker's --wrap gives these names.
char* __wrap_getenv(const char*) { return nullptr; }         // NOLINT(bugprone-reserved-identifier)
char* __wrap_secure_getenv(const char*) { return nullptr; }  // NOLINT(bugprone-reserved-identifier)
// gettext without a catalog: the text itself.
char* __wrap_gettext(const char* text) {  // NOLINT(bugprone-reserved-identifier)
  return const_cast<char*>(text);         // NOLINT(cppcoreguidelines-pro-type-const-cast)
}
// One text for every error number, from no catalog.
char* __wrap_strerror(int) {            // NOLINT(bugprone-reserved-identifier)
  static char text[] = "system error";  // NOLINT(cppcoreguidelines-avoid-c-arrays)
  return text;
}

}  // extern "C"
