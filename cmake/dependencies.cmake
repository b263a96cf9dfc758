# The libraries the core is built from, as the targets sodium::sodium, utf8proc::utf8proc and
# qrcodegen::qrcodegen; and simdjson::simdjson, which only the tests, fuzz targets and
# benchmarks use (the oracle of the vault's JSON reader, and test data).
#
# TB_STATIC_DEPS=ON (the default): each is compiled here by cmake/third_party.cmake from the
# archives pinned in third_party.txt (found in TB_THIRD_PARTY_DIR, where scripts/bootstrap puts
# them), with this build's compiler and flags, and linked statically and hidden, so the shipped
# library needs nothing but the C library at run time, and the same way on every target.
# TB_STATIC_DEPS=OFF links the system's shared libraries instead (pkg-config), as distributions
# prefer.
#
# Every archive linked into the library is recorded in the global property TB_DEP_ARCHIVES for
# the check that no two inputs of the shipped library define the same global symbol.
if(NOT TB_STATIC_DEPS OR TB_TESTS OR TB_BENCH)
  find_package(PkgConfig REQUIRED)
endif()

if(TB_STATIC_DEPS)
  include(${CMAKE_CURRENT_LIST_DIR}/third_party.cmake)
  set(TB_THIRD_PARTY_DIR ${CMAKE_SOURCE_DIR}/build/deps/archives CACHE PATH
      "Folder with the archives that third_party.txt pins")
  tb_third_party_sources(${CMAKE_SOURCE_DIR}/third_party.txt ${TB_THIRD_PARTY_DIR}
                         ${CMAKE_BINARY_DIR}/third_party/src)
  tb_add_libsodium(${TB_LIBSODIUM_SOURCE_DIR})
  if(TB_BENCH OR TB_INSTRUCTION_COUNT OR TB_TESTS)
    tb_add_libsodium_pwhash(${TB_LIBSODIUM_SOURCE_DIR})
  endif()
  tb_add_utf8proc(${TB_UTF8PROC_SOURCE_DIR})
  tb_add_simdjson(${TB_SIMDJSON_SOURCE_DIR})
  tb_add_qrcodegen(${TB_QRCODEGEN_SOURCE_DIR})
else()
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
  add_library(sodium::sodium ALIAS PkgConfig::SODIUM)
  add_library(tb_sodium_pwhash ALIAS PkgConfig::SODIUM)
  pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET GLOBAL libutf8proc)
  add_library(utf8proc::utf8proc ALIAS PkgConfig::UTF8PROC)
  pkg_check_modules(QRCODEGEN REQUIRED IMPORTED_TARGET GLOBAL qrcodegencpp)
  add_library(qrcodegen::qrcodegen ALIAS PkgConfig::QRCODEGEN)
  find_package(simdjson REQUIRED)
endif()

# libargon2 is no part of the library: the tests and benchmarks compare against it.
if(TB_TESTS OR TB_BENCH)
  pkg_check_modules(ARGON2 REQUIRED IMPORTED_TARGET GLOBAL libargon2)
endif()
