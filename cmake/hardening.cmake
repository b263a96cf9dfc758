# Hardening and layout flags for everything built here: stack protector, stack-clash protection
# where the compiler has it, fortified libc calls in optimised builds, one section per function
# and object so the linker can drop what nothing uses, and ELF files whose LOAD segments are
# aligned to 16 KiB (devices with 16 KiB pages load them), with full RELRO, immediate binding,
# no executable stack and no text relocations.
include(CheckCCompilerFlag)
include(CheckCXXCompilerFlag)

# tb_optional_compile_option(FLAG): FLAG for C and C++ if both compilers take it under -Werror.
# Without -Werror a flag the target ignores passes the probe (Clang only warns "argument unused
# during compilation", as for -fstack-clash-protection on ARM), and then fails every compile of
# a -Werror build.
function(tb_optional_compile_option flag)
  string(MAKE_C_IDENTIFIER "TB_HAVE${flag}" var)
  set(CMAKE_REQUIRED_FLAGS -Werror)
  check_c_compiler_flag(${flag} ${var}_C)
  check_cxx_compiler_flag(${flag} ${var}_CXX)
  if(${var}_C AND ${var}_CXX)
    add_compile_options(${flag})
  endif()
endfunction()

add_compile_options(-fstack-protector-strong -ffunction-sections -fdata-sections)
tb_optional_compile_option(-fstack-clash-protection)
# _FORTIFY_SOURCE needs the optimiser; a sanitizer brings its own checks of the same calls.
if(NOT TB_SANITIZE AND NOT TB_TSAN)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()

add_link_options(LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack
                 LINKER:-z,max-page-size=16384 LINKER:-z,common-page-size=16384
                 LINKER:--gc-sections)

# tb_ship_library(TARGET): a shared library as shipped. Text relocations are a link error, and
# after the link the symbols move to TARGET_FILE.debug beside the library, which keeps only a
# link to that file (for symbolising crash reports).
function(tb_ship_library target)
  target_link_options(${target} PRIVATE LINKER:-z,text)
  if(TB_SANITIZE OR TB_TSAN)
    return()  # sanitizer reports need the symbols in place
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
            $<TARGET_FILE:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Stripping $<TARGET_FILE_NAME:${target}> (symbols in $<TARGET_FILE_NAME:${target}>.debug)"
    VERBATIM)
endfunction()
