# The libraries the core is built from, as the targets PkgConfig::SODIUM, PkgConfig::UTF8PROC,
# qrcodegen::qrcodegen and simdjson::simdjson, whichever way they were found here.
#
# TB_STATIC_DEPS=ON (the default): every one is a static archive, so the shipped library needs
# nothing but the C library at run time. Archives come from TB_DEPS_PREFIX/lib with headers in
# TB_DEPS_PREFIX/include when that is set (one prefix per ABI, as for the Android NDK), from
# pkg-config otherwise (Debian's multiarch packages, also for the cross builds). Two are compiled
# here from Debian's source packages, which scripts/bootstrap unpacks: simdjson, which has no
# static archive in Debian (TB_SIMDJSON_SOURCE_DIR), and qrcodegen without TB_DEPS_PREFIX
# (TB_QRCODEGEN_SOURCE_DIR). Debian's libqrcodegencpp.a is a single section of code, so linking
# anything of it keeps QrCode::encodeSegments, whose std::ostringstream brings in some 350 KiB of
# libstdc++'s locale and iostream code; compiled with the build's -ffunction-sections, the parts
# the core never calls are dropped.
# TB_STATIC_DEPS=OFF links the system's shared libraries instead, as distributions prefer.
#
# Every archive found is recorded in the global property TB_DEP_ARCHIVES for the check that no
# two inputs of the shipped library define the same global symbol.
set(TB_DEPS_PREFIX "" CACHE PATH "Prefix with lib/ and include/ of this ABI's static dependencies")
if(ANDROID)
  if(NOT TB_DEPS_PREFIX OR NOT TB_STATIC_DEPS)
    message(FATAL_ERROR "Android builds take static dependencies from -DTB_DEPS_PREFIX=<dir> "
                        "(lib/*.a and include/ for this ABI)")
  endif()
else()
  find_package(PkgConfig REQUIRED)
endif()

# tb_dependency(NAME PKG_CONFIG_MODULE ARCHIVE_NAME HEADER): the target PkgConfig::NAME.
function(tb_dependency name module archive header)
  set(target PkgConfig::${name})
  if(NOT TB_STATIC_DEPS)
    pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${module})
    return()
  endif()
  if(TB_DEPS_PREFIX)
    # NO_CMAKE_FIND_ROOT_PATH: the prefix lies outside the NDK sysroot that a toolchain file
    # confines searches to.
    find_library(TB_${name}_ARCHIVE NAMES lib${archive}.a PATHS ${TB_DEPS_PREFIX}/lib
                 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    find_path(TB_${name}_INCLUDE_DIR ${header} PATHS ${TB_DEPS_PREFIX}/include
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    set(include_dirs ${TB_${name}_INCLUDE_DIR})
    set(extra_libraries "")
  else()
    pkg_check_modules(TB_DEP_${name} REQUIRED ${module})
    find_library(TB_${name}_ARCHIVE NAMES lib${archive}.a
                 HINTS ${TB_DEP_${name}_STATIC_LIBRARY_DIRS} ${TB_DEP_${name}_LIBRARY_DIRS} REQUIRED)
    set(include_dirs ${TB_DEP_${name}_INCLUDE_DIRS})
    # What the archive itself needs (pkg-config --static), less the archive.
    set(extra_libraries ${TB_DEP_${name}_STATIC_LIBRARIES})
    list(REMOVE_ITEM extra_libraries ${archive})
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${TB_${name}_ARCHIVE}
                                             INTERFACE_INCLUDE_DIRECTORIES "${include_dirs}"
                                             INTERFACE_LINK_LIBRARIES "${extra_libraries}")
  set_property(GLOBAL APPEND PROPERTY TB_DEP_ARCHIVES ${TB_${name}_ARCHIVE})
endfunction()

tb_dependency(SODIUM libsodium sodium sodium.h)
# libargon2 is no part of the library: the tests and benchmarks compare against it. It stays a
# shared library, so its argon2_* names cannot be taken from libsodium's archive, which carries
# an internal Argon2 under the same names.
if(TB_TESTS OR TB_BENCH)
  pkg_check_modules(ARGON2 REQUIRED IMPORTED_TARGET GLOBAL libargon2)
endif()
tb_dependency(UTF8PROC libutf8proc utf8proc utf8proc.h)
if(TB_STATIC_DEPS AND NOT TB_DEPS_PREFIX)
  set(TB_QRCODEGEN_SOURCE_DIR "" CACHE PATH
      "qrcodegen's source (Debian's source package: apt-get source qr-code-generator)")
  if(NOT EXISTS ${TB_QRCODEGEN_SOURCE_DIR}/cpp/qrcodegen.cpp)
    message(FATAL_ERROR "TB_QRCODEGEN_SOURCE_DIR must name qrcodegen's unpacked source "
                        "(scripts/bootstrap --print-source-dirs prints it), or configure "
                        "with -DTB_STATIC_DEPS=OFF")
  endif()
  # The header under the name the installed package gives it: <qrcodegen/qrcodegen.hpp>.
  set(qrcodegen_include ${CMAKE_BINARY_DIR}/deps/qrcodegen/include)
  configure_file(${TB_QRCODEGEN_SOURCE_DIR}/cpp/qrcodegen.hpp
                 ${qrcodegen_include}/qrcodegen/qrcodegen.hpp COPYONLY)
  add_library(tb_qrcodegen STATIC ${TB_QRCODEGEN_SOURCE_DIR}/cpp/qrcodegen.cpp)
  target_include_directories(tb_qrcodegen SYSTEM PUBLIC ${qrcodegen_include})
  target_compile_options(tb_qrcodegen PRIVATE -w)
  add_library(qrcodegen::qrcodegen ALIAS tb_qrcodegen)
else()
  tb_dependency(QRCODEGEN qrcodegencpp qrcodegencpp qrcodegen/qrcodegen.hpp)
  add_library(qrcodegen::qrcodegen ALIAS PkgConfig::QRCODEGEN)
endif()

if(NOT TB_STATIC_DEPS)
  find_package(simdjson REQUIRED)
else()
  set(TB_SIMDJSON_SOURCE_DIR "" CACHE PATH
      "simdjson's source (Debian's source package: apt-get source simdjson)")
  if(NOT EXISTS ${TB_SIMDJSON_SOURCE_DIR}/singleheader/simdjson.cpp)
    message(FATAL_ERROR "TB_SIMDJSON_SOURCE_DIR must name simdjson's unpacked source "
                        "(scripts/bootstrap --print-source-dirs prints it), or configure "
                        "with -DTB_STATIC_DEPS=OFF")
  endif()
  add_library(tb_simdjson STATIC ${TB_SIMDJSON_SOURCE_DIR}/singleheader/simdjson.cpp)
  target_include_directories(tb_simdjson SYSTEM PUBLIC ${TB_SIMDJSON_SOURCE_DIR}/singleheader)
  # Third-party code: its warnings are not ours to fix.
  target_compile_options(tb_simdjson PRIVATE -w)
  # On 64-bit ARM the NEON kernel always runs: the portable one would only add size.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    target_compile_definitions(tb_simdjson PUBLIC SIMDJSON_IMPLEMENTATION_FALLBACK=0)
  endif()
  add_library(simdjson::simdjson ALIAS tb_simdjson)
endif()
