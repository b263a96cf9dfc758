# Script-mode test of tb_third_party_sources (cmake/third_party.cmake): an archive whose SHA-256
# differs from its pin stops the configure with the file's name and both hashes, and one that
# matches is unpacked. Run as cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch> -P this file.
include(${SOURCE_DIR}/cmake/third_party.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/archives ${WORK_DIR}/content/demo-1.0)
file(WRITE ${WORK_DIR}/content/demo-1.0/demo.c "int demo;\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${WORK_DIR}/archives/demo_1.0.orig.tar.gz demo-1.0
                WORKING_DIRECTORY ${WORK_DIR}/content COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 ${WORK_DIR}/archives/demo_1.0.orig.tar.gz actual)
set(wrong 0000000000000000000000000000000000000000000000000000000000000000)

# A mismatch, checked in a child configure so its FATAL_ERROR can be read.
file(WRITE ${WORK_DIR}/wrong.txt "demo 1.0 demo=1.0-1 demo_1.0.orig.tar.gz ${wrong}\n")
file(WRITE ${WORK_DIR}/child.cmake
     "include(${SOURCE_DIR}/cmake/third_party.cmake)\n"
     "tb_third_party_sources(${WORK_DIR}/wrong.txt ${WORK_DIR}/archives ${WORK_DIR}/src)\n")
execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK_DIR}/child.cmake
                RESULT_VARIABLE status ERROR_VARIABLE error)
if(status EQUAL 0)
  message(FATAL_ERROR "an archive with the wrong hash was accepted")
endif()
foreach(expected "demo_1.0.orig.tar.gz" "${actual}" "${wrong}")
  string(FIND "${error}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the mismatch message lacks ${expected}:\n${error}")
  endif()
endforeach()
if(EXISTS ${WORK_DIR}/src/demo-1.0)
  message(FATAL_ERROR "an archive with the wrong hash was unpacked")
endif()

# The right hash: unpacked under NAME-VERSION.
file(WRITE ${WORK_DIR}/right.txt "demo 1.0 demo=1.0-1 demo_1.0.orig.tar.gz ${actual}\n")
tb_third_party_sources(${WORK_DIR}/right.txt ${WORK_DIR}/archives ${WORK_DIR}/src)
if(NOT TB_DEMO_SOURCE_DIR STREQUAL "${WORK_DIR}/src/demo-1.0" OR NOT EXISTS ${TB_DEMO_SOURCE_DIR}/demo.c)
  message(FATAL_ERROR "the archive was not unpacked where TB_DEMO_SOURCE_DIR says: ${TB_DEMO_SOURCE_DIR}")
endif()
