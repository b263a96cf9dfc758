# The third-party libraries of the WebAssembly build, compiled here from Debian's source
# packages (scripts/bootstrap --web unpacks them under build/deps), as the targets the rest of
# the build links: PkgConfig::SODIUM, PkgConfig::UTF8PROC, qrcodegen::qrcodegen and
# simdjson::simdjson. Each is compiled in the plainest way the sources allow, without their
# own build systems (libsodium's configure cannot probe a browser); nothing else of the build
# depends on how, so this file alone changes when the sources come from elsewhere.
foreach(dep SODIUM UTF8PROC SIMDJSON QRCODEGEN)
  set(TB_${dep}_SOURCE_DIR "" CACHE PATH "Unpacked source of ${dep} for the WebAssembly build")
endforeach()
foreach(check "SODIUM;src/libsodium/sodium/core.c" "UTF8PROC;utf8proc.c"
              "SIMDJSON;singleheader/simdjson.cpp" "QRCODEGEN;cpp/qrcodegen.cpp")
  list(GET check 0 dep)
  list(GET check 1 file)
  if(NOT EXISTS ${TB_${dep}_SOURCE_DIR}/${file})
    message(FATAL_ERROR "TB_${dep}_SOURCE_DIR must name an unpacked source with ${file} "
                        "(scripts/bootstrap --web --print-source-dirs prints them)")
  endif()
endforeach()

# libsodium 1.0.x: every C file of src/libsodium; the parts that need instruction sets a
# browser lacks (AVX2, AES-NI, x86-64 assembly) are guarded by the HAVE_* macros left
# undefined here, so they compile to nothing. version.h is made from its template as
# configure would. Its randombytes reads crypto.getRandomValues under Emscripten; the library
# draws its own random bytes through platform/random.cc in any case.
set(sodium_root ${TB_SODIUM_SOURCE_DIR}/src/libsodium)
file(STRINGS ${TB_SODIUM_SOURCE_DIR}/configure.ac sodium_ac REGEX
     "^(AC_INIT\\(\\[libsodium\\],\\[|SODIUM_LIBRARY_VERSION_(MAJOR|MINOR)=)")
string(REGEX MATCH "AC_INIT\\(\\[libsodium\\],\\[([0-9.]+)\\]" _ "${sodium_ac}")
set(VERSION ${CMAKE_MATCH_1})
string(REGEX MATCH "SODIUM_LIBRARY_VERSION_MAJOR=([0-9]+)" _ "${sodium_ac}")
set(SODIUM_LIBRARY_VERSION_MAJOR ${CMAKE_MATCH_1})
string(REGEX MATCH "SODIUM_LIBRARY_VERSION_MINOR=([0-9]+)" _ "${sodium_ac}")
set(SODIUM_LIBRARY_VERSION_MINOR ${CMAKE_MATCH_1})
set(SODIUM_LIBRARY_MINIMAL_DEF "")
# The headers are copied so that the generated version.h sits beside export.h, which it includes.
set(sodium_include ${CMAKE_BINARY_DIR}/deps/sodium/include)
file(COPY ${sodium_root}/include/ DESTINATION ${sodium_include} PATTERN "*.in" EXCLUDE)
configure_file(${sodium_root}/include/sodium/version.h.in ${sodium_include}/sodium/version.h @ONLY)
file(GLOB_RECURSE sodium_sources ${sodium_root}/*.c)
list(SORT sodium_sources)
add_library(tb_sodium STATIC ${sodium_sources})
target_include_directories(tb_sodium SYSTEM PUBLIC ${sodium_include})
target_include_directories(tb_sodium PRIVATE ${sodium_include}/sodium)
target_compile_definitions(tb_sodium PUBLIC SODIUM_STATIC=1)
target_compile_definitions(tb_sodium PRIVATE CONFIGURED=1 NATIVE_LITTLE_ENDIAN=1 HAVE_SYS_PARAM_H=1)
target_compile_options(tb_sodium PRIVATE -w -fno-strict-aliasing -fwrapv)
add_library(PkgConfig::SODIUM ALIAS tb_sodium)

# utf8proc: one C file (it includes its data table).
add_library(tb_utf8proc STATIC ${TB_UTF8PROC_SOURCE_DIR}/utf8proc.c)
target_include_directories(tb_utf8proc SYSTEM PUBLIC ${TB_UTF8PROC_SOURCE_DIR})
target_compile_definitions(tb_utf8proc PUBLIC UTF8PROC_STATIC)
target_compile_options(tb_utf8proc PRIVATE -w)
add_library(PkgConfig::UTF8PROC ALIAS tb_utf8proc)

# qrcodegen, its header under the name the installed package gives it.
set(qrcodegen_include ${CMAKE_BINARY_DIR}/deps/qrcodegen/include)
configure_file(${TB_QRCODEGEN_SOURCE_DIR}/cpp/qrcodegen.hpp
               ${qrcodegen_include}/qrcodegen/qrcodegen.hpp COPYONLY)
add_library(tb_qrcodegen STATIC ${TB_QRCODEGEN_SOURCE_DIR}/cpp/qrcodegen.cpp)
target_include_directories(tb_qrcodegen SYSTEM PUBLIC ${qrcodegen_include})
target_compile_options(tb_qrcodegen PRIVATE -w)
add_library(qrcodegen::qrcodegen ALIAS tb_qrcodegen)

# simdjson's single-file form; in WebAssembly it has only its portable kernel.
add_library(tb_simdjson STATIC ${TB_SIMDJSON_SOURCE_DIR}/singleheader/simdjson.cpp)
target_include_directories(tb_simdjson SYSTEM PUBLIC ${TB_SIMDJSON_SOURCE_DIR}/singleheader)
target_compile_options(tb_simdjson PRIVATE -w)
add_library(simdjson::simdjson ALIAS tb_simdjson)

# The module has no threads: the mutex of the vault slot and the like compile against
# Emscripten's single-threaded stubs, and nothing may add -pthread (it would ask for shared
# memory, which a page opened from disk does not get).
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
