# Checks that the source folders keep their layering, run as a test:
#   cmake -DSOURCE_DIR=<src> -P check_layers.cmake
# The folders below are listed lowest first; a file may include its own folder and the folders
# listed before it, never one listed after it. native/jni counts as a folder of its own above
# native, so only the JNI frame and the exports may include it. Third-party headers belong to
# the one folder that wraps them: libsodium and libargon2 to crypto, jni.h to native/jni, and
# so on. Every violation is reported with its file and line; any violation fails the check.

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=dir -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(layers base platform bytes text crypto recovery qr mnemonic vault entries native native/jni)

# Header (or header folder) of a library, then the only folder that may include it.
set(library_headers
  sodium.h:crypto
  sodium/:crypto
  argon2.h:crypto
  utf8proc.h:mnemonic
  qrcodegen/:qr
  simdjson.h:vault
  jni.h:native/jni
  jni_md.h:native/jni)

# The folder an include path names: its first component, or native/jni for what lies there.
function(folder_of path out)
  if(path MATCHES "^native/jni/")
    set(${out} native/jni PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(violations 0)
function(report file line text)
  message("${file}:${line}: ${text}")
  math(EXPR count "${violations} + 1")
  set(violations ${count} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cc
     ${SOURCE_DIR}/*.in)
list(SORT sources)
foreach(source IN LISTS sources)
  cmake_path(GET source PARENT_PATH dir)
  folder_of("${source}" own)
  list(FIND layers "${own}" own_rank)
  if(own_rank EQUAL -1)
    report(${source} 1 "folder '${dir}' has no place in the layer list of ${CMAKE_CURRENT_LIST_FILE}")
    continue()
  endif()

  file(STRINGS ${SOURCE_DIR}/${source} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
      continue()
    endif()
    set(quote "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")

    if(quote STREQUAL "\"")
      folder_of("${path}" target)
      list(FIND layers "${target}" target_rank)
      if(target_rank EQUAL -1)
        report(${source} ${number} "\"${path}\" does not name a source folder")
      elseif(target_rank GREATER own_rank)
        report(${source} ${number} "${own} may not include \"${path}\": ${target} is above it")
      endif()
      continue()
    endif()

    foreach(entry IN LISTS library_headers)
      string(REPLACE ":" ";" entry "${entry}")
      list(GET entry 0 header)
      list(GET entry 1 owner)
      string(LENGTH "${header}" header_length)
      string(SUBSTRING "${path}" 0 ${header_length} start)
      if(start STREQUAL header AND NOT own STREQUAL owner)
        report(${source} ${number} "<${path}> belongs to ${owner}, not to ${own}")
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH sources checked)
if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) break the layering")
endif()
message("layering: ${checked} files, every include in its place")
