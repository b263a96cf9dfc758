# The third-party libraries of the WebAssembly build: the same pinned archives as every other
# target (third_party.txt, cmake/third_party.cmake), compiled with Emscripten and this build's
# flags, as the targets the rest of the build links (sodium::sodium, utf8proc::utf8proc,
# qrcodegen::qrcodegen).
include(${CMAKE_SOURCE_DIR}/cmake/third_party.cmake)
set(TB_THIRD_PARTY_DIR ${CMAKE_SOURCE_DIR}/build/deps/archives CACHE PATH
    "Folder with the archives that third_party.txt pins")
tb_third_party_sources(${CMAKE_SOURCE_DIR}/third_party.txt ${TB_THIRD_PARTY_DIR}
                       ${CMAKE_BINARY_DIR}/third_party/src)
tb_add_libsodium(${TB_LIBSODIUM_SOURCE_DIR})
tb_add_utf8proc(${TB_UTF8PROC_SOURCE_DIR})
tb_add_qrcodegen(${TB_QRCODEGEN_SOURCE_DIR})

# The module has no threads: the mutex of the vault slot and the like compile against
# Emscripten's single-threaded stubs, and nothing may add -pthread (it would ask for shared
# memory, which a page opened from disk does not get).
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
