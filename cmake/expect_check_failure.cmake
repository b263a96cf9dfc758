# Runs a checking script over a planted tree and succeeds only when the check fails with the
# expected line in its output:
#   cmake -DCHECK=<script> -DROOT=<tree> -DEXPECTED=<line> -P expect_check_failure.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed over ${ROOT}; it must fail")
endif()
string(FIND "${output}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the check failed without the line: ${EXPECTED}")
endif()
