# Checks every include of the files under ROOT against the module table of layers.cmake, run
# as a test:
#   cmake -DROOT=<repository> -P check_layers.cmake
# A file belongs to the module whose folder holds it; every file of the folders the table
# covers must have one. A quoted include names a module by its folder ("native/jni/frame.h"
# is jni's) and must be the file's own module or one the module uses, directly or through the
# modules it uses. An angled include that begins like a package's headers (<sodium.h>) must be
# in a module whose row names that package. Every violation is reported with its file and line;
# any violation fails the check.

cmake_minimum_required(VERSION 3.22)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=dir -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# Module of every folder, by the folder's path under ROOT and by its include name.
foreach(module IN LISTS tb_layers)
  foreach(dir IN LISTS tb_layer_${module}_dirs)
    cmake_path(APPEND tb_layer_${module}_root ${dir} OUTPUT_VARIABLE location)
    cmake_path(NORMAL_PATH location)
    set(module_at_${location} ${module})
    set(module_named_${dir} ${module})
  endforeach()
endforeach()

set(violations 0)
function(report file line text)
  message("${file}:${line}: ${text}")
  math(EXPR count "${violations} + 1")
  set(violations ${count} PARENT_SCOPE)
endfunction()

set(sources)
foreach(tree IN LISTS tb_layer_trees)
  if(IS_DIRECTORY ${ROOT}/${tree})
    file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${tree}/*.h ${ROOT}/${tree}/*.cc
         ${ROOT}/${tree}/*.in)
    list(APPEND sources ${found})
  endif()
endforeach()
list(SORT sources)

foreach(source IN LISTS sources)
  cmake_path(GET source PARENT_PATH dir)
  set(own "${module_at_${dir}}")
  if(NOT own)
    report(${source} 1 "folder '${dir}' belongs to no module of cmake/layers.cmake")
    continue()
  endif()

  file(STRINGS ${ROOT}/${source} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
      continue()
    endif()
    set(quote "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")

    if(quote STREQUAL "\"")
      cmake_path(GET path PARENT_PATH named)
      set(target "")
      if(named)
        set(target "${module_named_${named}}")
      endif()
      if(NOT target)
        report(${source} ${number} "\"${path}\" does not name a module's folder")
      elseif(NOT target STREQUAL own AND NOT target IN_LIST tb_layer_${own}_closure)
        report(${source} ${number}
               "${own} may not include \"${path}\": ${target} is not among what ${own} uses")
      endif()
      continue()
    endif()

    foreach(package IN LISTS tb_packages)
      foreach(header IN LISTS tb_package_${package}_headers)
        string(LENGTH "${header}" header_length)
        string(SUBSTRING "${path}" 0 ${header_length} start)
        if(start STREQUAL header AND NOT package IN_LIST tb_layer_${own}_packages)
          report(${source} ${number} "<${path}> belongs to ${package}, which ${own} does not use")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

list(LENGTH sources checked)
if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) break the layering")
endif()
message("layering: ${checked} files, every include in its place")
