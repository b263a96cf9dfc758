# One planted change of NativeCore.java, and whether exports.cc still compiles against the header
# javac -h makes from it: the check of the check that the exports follow the Java declarations.
#   cmake -DJAVAC=… -DCXX=… -DMISSING_PROTOTYPE_ERROR=flag -DSOURCE_DIR=… -DWORK_DIR=…
#         -DINCLUDES=a|b|… [-DFROM=text -DTO=text -DEXPECTED=regex] -P planted_signature.cmake
# Without FROM (the control) exports.cc must compile; with it, FROM is replaced by TO in
# NativeCore.java (it must occur there) and the compile must fail with output matching EXPECTED.
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/java/src/ DESTINATION ${WORK_DIR}/java)
set(native_core ${WORK_DIR}/java/xyz/veridune/tindlebox/core/NativeCore.java)
if(DEFINED FROM)
  file(READ ${native_core} text)
  string(FIND "${text}" "${FROM}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "NativeCore.java holds no \"${FROM}\" to plant a change in")
  endif()
  string(REPLACE "${FROM}" "${TO}" text "${text}")
  file(WRITE ${native_core} "${text}")
endif()
# NativeCore.java alone: the classes over it would no longer compile against a planted change.
execute_process(COMMAND ${JAVAC} -encoding UTF-8 --release 17 -h ${WORK_DIR}/header
                        -d ${WORK_DIR}/classes ${native_core}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "javac -h failed on the planted NativeCore.java:\n${output}")
endif()
string(REPLACE "|" ";" includes "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only ${MISSING_PROTOTYPE_ERROR} -I${WORK_DIR}/header)
foreach(dir IN LISTS includes)
  list(APPEND flags -I${dir})
endforeach()
execute_process(COMMAND ${CXX} ${flags} ${SOURCE_DIR}/src/native/jni/exports.cc
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT DEFINED FROM)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "exports.cc does not compile against the header of NativeCore.java:\n${output}")
  endif()
  return()
endif()
message("${output}")
if(status EQUAL 0)
  message(FATAL_ERROR "exports.cc compiled after \"${FROM}\" became \"${TO}\"; it must not")
endif()
if(NOT output MATCHES "${EXPECTED}")
  message(FATAL_ERROR "the compile failed without a line matching: ${EXPECTED}")
endif()
