# Runs a Java program with the free watch preloaded: passes when the program succeeds, the
# watch saw frees at all, and none of the freed blocks held a recovery key text.
#   cmake -DWATCH=lib -DJAVA=java -DLIBRARY_DIR=dir -DCLASSES=dir -DMAIN=class -P run_free_watch.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LD_PRELOAD=${WATCH} ${JAVA} -Djava.library.path=${LIBRARY_DIR}
          -cp ${CLASSES} ${MAIN}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${MAIN} failed (${status})")
endif()
if(NOT err MATCHES "free_watch: 0 of [1-9][0-9]* freed blocks")
  message(FATAL_ERROR "freed blocks held a recovery key text, or the watch saw no frees")
endif()
