# The one table of the tree's modules and what each may use. The build links every module to
# exactly what its row names (cmake/modules.cmake), and the layering check
# (cmake/check_layers.cmake, the test tb_layers) lets a file include exactly that: the headers
# of its own module, of the modules its row names and of theirs in turn, and the headers of the
# packages its row names itself. A package's headers are for the modules that name it, never
# for those above them. Included in normal and in script mode: no targets are made here.
#
# tb_package(NAME [TARGETS target...] [HEADERS prefix...]): a third-party library, the targets
#   a module using it links, and the beginnings of its header paths (<sodium.h>, <qrcodegen/…>).
# tb_layer(NAME ROOT dir DIRS dir... [USES module...] [PACKAGES package...]): a module built as
#   the target tb_NAME from the files in ROOT/DIR for each DIR (not their subfolders); its
#   headers are included as "DIR/file.h", so ROOT is the include folder. A module may use only
#   modules listed before it, which keeps the layers free of cycles. A new top-level folder
#   (web/) adds its row here and its folder to tb_layer_trees.

# The folders whose every file must belong to a module of the table.
set(tb_layer_trees src cli tests/support web)

set(tb_packages)
macro(tb_package name)
  cmake_parse_arguments(tb_pkg "" "" "TARGETS;HEADERS" ${ARGN})
  list(APPEND tb_packages ${name})
  set(tb_package_${name}_targets ${tb_pkg_TARGETS})
  set(tb_package_${name}_headers ${tb_pkg_HEADERS})
endmacro()

set(tb_layers)
macro(tb_layer name)
  cmake_parse_arguments(tb_row "" "ROOT" "DIRS;USES;PACKAGES" ${ARGN})
  if(NOT tb_row_ROOT OR NOT tb_row_DIRS)
    message(FATAL_ERROR "layers.cmake: ${name} needs ROOT and DIRS")
  endif()
  set(tb_layer_${name}_closure)
  foreach(tb_used IN LISTS tb_row_USES)
    if(NOT tb_used IN_LIST tb_layers)
      message(FATAL_ERROR "layers.cmake: ${name} uses ${tb_used}, which is not listed before it")
    endif()
    list(APPEND tb_layer_${name}_closure ${tb_used} ${tb_layer_${tb_used}_closure})
  endforeach()
  foreach(tb_package_used IN LISTS tb_row_PACKAGES)
    if(NOT tb_package_used IN_LIST tb_packages)
      message(FATAL_ERROR "layers.cmake: ${name} uses the unknown package ${tb_package_used}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES tb_layer_${name}_closure)
  list(APPEND tb_layers ${name})
  set(tb_layer_${name}_root ${tb_row_ROOT})
  set(tb_layer_${name}_dirs ${tb_row_DIRS})
  set(tb_layer_${name}_uses ${tb_row_USES})
  set(tb_layer_${name}_packages ${tb_row_PACKAGES})
endmacro()

tb_package(sodium TARGETS sodium::sodium HEADERS sodium.h sodium/)
tb_package(utf8proc TARGETS utf8proc::utf8proc HEADERS utf8proc.h)
tb_package(qrcodegen TARGETS qrcodegen::qrcodegen HEADERS qrcodegen/)
tb_package(simdjson TARGETS simdjson::simdjson HEADERS simdjson.h)
tb_package(threads TARGETS Threads::Threads)
tb_package(gtest TARGETS GTest::gtest HEADERS gtest/ gmock/)
# Their include folders and archives are set up where they are used (src/native/jni, where
# javac -h also makes the header of NativeCore's exports; tests/support/argon2_oracle).
tb_package(jni HEADERS jni.h jni_md.h xyz_veridune_tindlebox_core_NativeCore.h)
tb_package(libargon2 HEADERS argon2.h)

# The library, lowest first. Only crypto sees libsodium; only jni sees jni.h.
tb_layer(base ROOT src DIRS base)
tb_layer(platform ROOT src DIRS platform USES base)
tb_layer(bytes ROOT src DIRS bytes USES base platform)
tb_layer(text ROOT src DIRS text)
tb_layer(crypto ROOT src DIRS crypto USES platform PACKAGES sodium threads)
tb_layer(recovery ROOT src DIRS recovery USES platform text crypto)
tb_layer(mnemonic ROOT src DIRS mnemonic USES platform text crypto PACKAGES utf8proc)
tb_layer(qr ROOT src DIRS qr USES base platform text PACKAGES qrcodegen)
tb_layer(vault ROOT src DIRS vault USES platform bytes text crypto recovery)
tb_layer(entries ROOT src DIRS entries USES vault mnemonic)
tb_layer(native ROOT src DIRS native
         USES base platform bytes text vault entries mnemonic recovery qr PACKAGES threads)
tb_layer(jni ROOT src DIRS native/jni USES native PACKAGES jni)
# The desktop command line: over the operations of native, never over jni.
tb_layer(cli ROOT . DIRS cli cli/commands USES native PACKAGES utf8proc threads)
# The recovery page's C interface (WebAssembly only): over the operations of native as well.
tb_layer(web ROOT . DIRS web USES native)
# What the test programs share.
tb_layer(argon2_oracle ROOT tests DIRS support/argon2_oracle PACKAGES libargon2 threads)
tb_layer(testing ROOT tests DIRS support USES platform bytes text vault
         PACKAGES sodium simdjson gtest)
# simdjson's DOM parser under the vault record rules: the oracle of the vault JSON reader.
tb_layer(json_oracle ROOT tests DIRS support/json_oracle USES vault PACKAGES simdjson)
