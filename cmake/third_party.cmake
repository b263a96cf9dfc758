# The third-party libraries, compiled here from the pinned archives of third_party.txt with the
# target's own toolchain and the build's flags (sections, hardening, hidden symbols), so every
# target (the host, the ARM cross builds, Android, later ones) gets the same code built the same
# way and the linker keeps only what the core calls. Nothing here depends on the target: a
# toolchain file is all another target needs.
#
#   tb_third_party_sources(LIST_FILE ARCHIVE_DIR OUT_DIR)
#       checks each archive of LIST_FILE in ARCHIVE_DIR against its SHA-256 (a mismatch stops
#       the configure, naming the file and both hashes), unpacks it once under OUT_DIR and sets
#       TB_<NAME>_SOURCE_DIR (TB_LIBSODIUM_SOURCE_DIR, ...) to the unpacked folder
#   tb_add_libsodium(SOURCE_DIR)    target tb_sodium: the parts of libsodium the core uses
#   tb_add_libsodium_pwhash(SOURCE_DIR)  target tb_sodium_pwhash: libsodium's Argon2
#                                   (crypto_pwhash), only for the benchmarks' comparison
#   tb_add_utf8proc(SOURCE_DIR)     target tb_utf8proc
#   tb_add_simdjson(SOURCE_DIR)     target tb_simdjson (the single-header amalgamation)
#   tb_add_qrcodegen(SOURCE_DIR)    target tb_qrcodegen (the C++ version)
# Each target is a static library with its public headers; its own warnings are silenced, since
# the code is not ours to change.

function(tb_third_party_sources list_file archive_dir out_dir)
  file(STRINGS ${list_file} lines REGEX "^[a-z]")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  foreach(line ${lines})
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(GET fields 0 name)
    # LLVM's source is the stand-in NDK's (tools/standin-ndk/make-standin-ndk), not a library of
    # the core.
    if(name STREQUAL "llvm")
      continue()
    endif()
    list(GET fields 1 version)
    list(GET fields 3 archive)
    list(GET fields 4 expected)
    string(TOUPPER ${name} upper)
    set(path ${archive_dir}/${archive})
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "${path} is missing: scripts/bootstrap fetches it (${list_file} says "
                          "which Debian source package it is), or pass -DTB_THIRD_PARTY_DIR=<folder "
                          "with the archives of ${list_file}>")
    endif()
    set(unpacked ${out_dir}/${name}-${version})
    set(stamp ${unpacked}.sha256)
    # Unpacked already from the same archive: keep it (a hash per configure would cost little,
    # but the stamp also tells an archive swapped under the same name).
    file(TIMESTAMP ${path} archive_time "%s" UTC)
    set(stamp_text "${expected} ${archive_time}")
    if(EXISTS ${stamp})
      file(READ ${stamp} have)
    else()
      set(have "")
    endif()
    if(NOT have STREQUAL stamp_text)
      file(SHA256 ${path} actual)
      if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "${path}: SHA-256 ${actual}, but ${list_file} pins ${expected}")
      endif()
      file(REMOVE_RECURSE ${unpacked} ${unpacked}.tmp)
      file(ARCHIVE_EXTRACT INPUT ${path} DESTINATION ${unpacked}.tmp)
      # Every archive holds one top folder (its name differs from archive to archive).
      file(GLOB top LIST_DIRECTORIES true ${unpacked}.tmp/*)
      list(LENGTH top count)
      if(NOT count EQUAL 1)
        message(FATAL_ERROR "${path}: expected one top folder in the archive")
      endif()
      file(RENAME ${top} ${unpacked})
      file(REMOVE_RECURSE ${unpacked}.tmp)
      file(WRITE ${stamp} "${stamp_text}")
    endif()
    set(TB_${upper}_SOURCE_DIR ${unpacked} PARENT_SCOPE)
  endforeach()
endfunction()

# libsodium: only the primitives the core calls (XChaCha20-Poly1305, SHA-256, HMAC-SHA-256,
# BLAKE2b, base64, constant-time compare), what they rest on (ChaCha20, Poly1305, HChaCha20,
# the CPU check, the memory helpers) and the system random source that sodium_init stirs (the
# tests draw from it too). Not its Argon2, scrypt, Salsa20 or Curve25519: sodium_init's calls that
# pick their implementations land on the stand-ins of sodium_unused.c.
function(tb_add_libsodium src)
  set(s ${src}/src/libsodium)
  set(sources
    ${s}/sodium/core.c ${s}/sodium/runtime.c ${s}/sodium/utils.c ${s}/sodium/codecs.c
    ${s}/sodium/version.c
    ${s}/randombytes/randombytes.c ${s}/randombytes/sysrandom/randombytes_sysrandom.c
    ${s}/crypto_aead/xchacha20poly1305/sodium/aead_xchacha20poly1305.c
    ${s}/crypto_core/hchacha20/core_hchacha20.c
    ${s}/crypto_stream/chacha20/stream_chacha20.c ${s}/crypto_stream/chacha20/ref/chacha20_ref.c
    ${s}/crypto_onetimeauth/poly1305/onetimeauth_poly1305.c
    ${s}/crypto_onetimeauth/poly1305/donna/poly1305_donna.c
    ${s}/crypto_verify/sodium/verify.c
    ${s}/crypto_auth/hmacsha256/auth_hmacsha256.c
    ${s}/crypto_hash/sha256/hash_sha256.c ${s}/crypto_hash/sha256/cp/hash_sha256_cp.c
    ${s}/crypto_generichash/blake2b/ref/generichash_blake2b.c
    ${s}/crypto_generichash/blake2b/ref/blake2b-ref.c
    ${s}/crypto_generichash/blake2b/ref/blake2b-compress-ref.c
    ${CMAKE_SOURCE_DIR}/cmake/sodium_unused.c)
  # What libsodium's configure finds on Linux and Android alike (bionic has all of it at API
  # 24). Not HAVE_GETRANDOM or HAVE_EXPLICIT_BZERO: getrandom() is API 28 in bionic (the
  # system call is used directly), and sodium_memzero stays libsodium's own loop behind a weak
  # symbol instead of explicit_bzero.
  set(defines CONFIGURED=1 NATIVE_LITTLE_ENDIAN=1 HAVE_WEAK_SYMBOLS=1 HAVE_ATOMIC_OPS=1
      HAVE_C_VARARRAYS=1 HAVE_ALLOCA=1 HAVE_ALLOCA_H=1 HAVE_SYS_MMAN_H=1 HAVE_MMAP=1
      HAVE_MPROTECT=1 HAVE_MLOCK=1 HAVE_MADVISE=1 HAVE_POSIX_MEMALIGN=1 HAVE_GETPID=1
      HAVE_NANOSLEEP=1 HAVE_PTHREAD=1)
  if(EMSCRIPTEN)
    # A browser has no memory protection, locking or threads to ask for: the portable code only.
    set(defines CONFIGURED=1 NATIVE_LITTLE_ENDIAN=1 HAVE_SYS_PARAM_H=1)
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    list(APPEND defines HAVE_TI_MODE=1)  # 64-bit Poly1305 with __int128
  endif()
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    # The SSE/AVX variants, each compiled for its instruction set and chosen by the CPU check.
    set(simd
      crypto_stream/chacha20/dolbeau/chacha20_dolbeau-ssse3.c "-mssse3"
      crypto_stream/chacha20/dolbeau/chacha20_dolbeau-avx2.c "-mavx2"
      crypto_onetimeauth/poly1305/sse2/poly1305_sse2.c "-msse2"
      crypto_generichash/blake2b/ref/blake2b-compress-ssse3.c "-mssse3"
      crypto_generichash/blake2b/ref/blake2b-compress-sse41.c "-msse4.1"
      crypto_generichash/blake2b/ref/blake2b-compress-avx2.c "-mavx2")
    while(simd)
      list(POP_FRONT simd file flag)
      list(APPEND sources ${s}/${file})
      set_source_files_properties(${s}/${file} PROPERTIES COMPILE_OPTIONS "${flag}")
    endwhile()
    list(APPEND defines HAVE_CPUID=1 HAVE_INLINE_ASM=1 HAVE_AVX_ASM=1 HAVE_MMINTRIN_H=1
         HAVE_EMMINTRIN_H=1 HAVE_PMMINTRIN_H=1 HAVE_TMMINTRIN_H=1 HAVE_SMMINTRIN_H=1
         HAVE_AVXINTRIN_H=1 HAVE_AVX2INTRIN_H=1)
  endif()
  # The version header libsodium's configure would write, beside the others in the unpacked
  # copy (it includes export.h from its own folder).
  set(VERSION 1.0.18)
  set(SODIUM_LIBRARY_VERSION_MAJOR 10)
  set(SODIUM_LIBRARY_VERSION_MINOR 3)
  set(SODIUM_LIBRARY_MINIMAL_DEF "")
  configure_file(${s}/include/sodium/version.h.in ${s}/include/sodium/version.h @ONLY)
  add_library(tb_sodium STATIC ${sources})
  target_compile_definitions(tb_sodium PRIVATE ${defines})
  # A static build: no visibility("default") on its functions.
  target_compile_definitions(tb_sodium PUBLIC SODIUM_STATIC=1)
  target_include_directories(tb_sodium SYSTEM PUBLIC ${s}/include)
  target_include_directories(tb_sodium PRIVATE ${s}/include/sodium)
  target_compile_options(tb_sodium PRIVATE -w)
  set_property(GLOBAL APPEND PROPERTY TB_DEP_ARCHIVES $<TARGET_FILE:tb_sodium>)
  add_library(sodium::sodium ALIAS tb_sodium)
endfunction()

function(tb_add_libsodium_pwhash src)
  set(s ${src}/src/libsodium)
  file(GLOB sources ${s}/crypto_pwhash/argon2/*.c)
  list(APPEND sources ${s}/crypto_pwhash/crypto_pwhash.c)
  add_library(tb_sodium_pwhash STATIC ${sources})
  target_compile_definitions(tb_sodium_pwhash PRIVATE CONFIGURED=1 NATIVE_LITTLE_ENDIAN=1
                             HAVE_WEAK_SYMBOLS=1 HAVE_MMAP=1 HAVE_SYS_MMAN_H=1 HAVE_PTHREAD=1)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    target_compile_definitions(tb_sodium_pwhash PRIVATE HAVE_EMMINTRIN_H=1 HAVE_TMMINTRIN_H=1
                               HAVE_SMMINTRIN_H=1 HAVE_AVX2INTRIN_H=1)
    set_source_files_properties(${s}/crypto_pwhash/argon2/argon2-fill-block-ssse3.c
                                PROPERTIES COMPILE_OPTIONS -mssse3)
    set_source_files_properties(${s}/crypto_pwhash/argon2/argon2-fill-block-avx2.c
                                PROPERTIES COMPILE_OPTIONS -mavx2)
  endif()
  target_include_directories(tb_sodium_pwhash PRIVATE ${s}/include/sodium)
  target_link_libraries(tb_sodium_pwhash PUBLIC tb_sodium)
  target_compile_options(tb_sodium_pwhash PRIVATE -w)
endfunction()

function(tb_add_utf8proc src)
  add_library(tb_utf8proc STATIC ${src}/utf8proc.c)
  target_include_directories(tb_utf8proc SYSTEM PUBLIC ${src})
  # A static build: no visibility("default") on its functions.
  target_compile_definitions(tb_utf8proc PUBLIC UTF8PROC_STATIC)
  target_compile_options(tb_utf8proc PRIVATE -w)
  # utf8proc_decompose_custom measures first with a null buffer and forms buffer + 0 then, which
  # UBSan's pointer-overflow check reports (harmless, and not ours to change).
  if(TB_SANITIZE)
    target_compile_options(tb_utf8proc PRIVATE -fno-sanitize=pointer-overflow)
  endif()
  set_property(GLOBAL APPEND PROPERTY TB_DEP_ARCHIVES $<TARGET_FILE:tb_utf8proc>)
  add_library(utf8proc::utf8proc ALIAS tb_utf8proc)
endfunction()

function(tb_add_simdjson src)
  add_library(tb_simdjson STATIC ${src}/singleheader/simdjson.cpp)
  target_include_directories(tb_simdjson SYSTEM PUBLIC ${src}/singleheader)
  target_compile_options(tb_simdjson PRIVATE -w)
  # On 64-bit ARM the NEON kernel always runs: the portable one would only add size.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    target_compile_definitions(tb_simdjson PUBLIC SIMDJSON_IMPLEMENTATION_FALLBACK=0)
  endif()
  # Not recorded in TB_DEP_ARCHIVES: no part of the shipped library.
  add_library(simdjson::simdjson ALIAS tb_simdjson)
endfunction()

# qrcodegen's C++ version. With -ffunction-sections the linker drops QrCode::encodeSegments and
# the std::ostringstream (libstdc++'s locale and iostream code) that only it needs.
function(tb_add_qrcodegen src)
  # The header under the name the installed package gives it: <qrcodegen/qrcodegen.hpp>.
  set(include_dir ${CMAKE_BINARY_DIR}/third_party/include/qrcodegen-include)
  configure_file(${src}/cpp/qrcodegen.hpp ${include_dir}/qrcodegen/qrcodegen.hpp COPYONLY)
  add_library(tb_qrcodegen STATIC ${src}/cpp/qrcodegen.cpp)
  target_include_directories(tb_qrcodegen SYSTEM PUBLIC ${include_dir})
  target_compile_options(tb_qrcodegen PRIVATE -w)
  set_property(GLOBAL APPEND PROPERTY TB_DEP_ARCHIVES $<TARGET_FILE:tb_qrcodegen>)
  add_library(qrcodegen::qrcodegen ALIAS tb_qrcodegen)
endfunction()
